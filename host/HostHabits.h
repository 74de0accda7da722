// The habits of real hosts, one at a time, as options of this host: a
// compatibility context, a viewport inside a larger target, state left bound
// (HostLeftovers.h), odd times, beat info, parameters sent every frame,
// thumbnails between frames, sizes that alternate, thousands of triggers, two
// threads. RunHabit drives a fresh instance through one habit and reports what
// it measured; judging it is the caller's. Needs a current context.
#pragma once

#include "host/GlContext.h"
#include "host/HostLeftovers.h"
#include "host/Plugin.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

enum class Habit {
    Plain, // a conforming host: what every other habit is compared with
    CompatibilityProfile,
    ViewportOffset,
    ScissorBox,
    Blending,
    ColourMaskAlphaOff,
    CullingClockwise,
    FramebufferSrgb,
    PixelUnpackBuffer,
    Samplers,
    ActiveTextureUnit,
    ProgramAndVao,
    PointSpriteOrigin,
    TimeGarbage,
    BeatInfo,
    ParametersEveryFrame,
    Thumbnails,
    SizeAlternation,
    Triggers,
    TwoThreads,
};

// How a habit's last frame relates to the plain one for a plug-in that copes.
enum class FrameRule {
    Same,       // within 1 per channel
    SameAlpha,  // the host's blending reaches the composite; alpha within 1
    SameColour, // the host's colour mask keeps alpha out; colour within 1
    Any,        // the frame may change by right (time, beat, sizes, threads)
};

struct HabitInfo {
    Habit habit;
    const char* name; // "blending"
    const char* what; // one line for people
    FrameRule rule;
    Leftover leftover;
};

const std::vector<HabitInfo>& Habits();
const HabitInfo& InfoOf(Habit habit);
std::optional<Habit> HabitNamed(const std::string& name);

struct RunOptions {
    int width = 160;
    int height = 90;
    int frames = 8;
    int triggers = 3000;
    // Display texts read by each thread of the thread habit.
    int displayReads = 20000;
    // Sent after InstantiateGL, before the first frame.
    std::vector<std::pair<FFUInt32, float>> parameters;
    // Moves the plug-in's clock on by this many nanoseconds before each frame;
    // may be empty (the plug-in then sees the real clock).
    std::function<void(std::int64_t ns)> advanceClock;
    // The context the run starts and ends in, and a maker for the habits that
    // need another one; without a maker those habits are not applicable.
    GlContext* context = nullptr;
    MakeContextFn makeContext;
};

struct HabitRun {
    Habit habit = Habit::Plain;
    // Empty when the habit applies; else why not.
    std::string notApplicable;
    // The last frame of the instance under test, width x height RGBA bytes,
    // bottom row first; and every frame of the run, for looks over time.
    std::vector<std::uint8_t> frame;
    std::vector<std::vector<std::uint8_t>> frames;
    // Pixels the plug-in changed outside its viewport.
    long outside = 0;
    // Refused calls, state not given back, GL errors, display texts that were
    // another instance's: one line each, naming the call.
    std::vector<std::string> problems;
    // GL objects still there after DeinstantiateGL.
    std::vector<std::string> leaks;
};

HabitRun RunHabit(const Plugin& plugin, Habit habit, const RunOptions& options);

// The checkerboard-and-bars test card effects get on their input: opaque,
// with every channel varying, so that a lost or swapped input shows.
std::vector<std::uint8_t> TestCard(int width, int height);
// The test card as an RGBA8 texture of the current context; the caller frees it.
unsigned int MakeTestCard(int width, int height);

} // namespace host
