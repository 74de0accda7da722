// What `render` makes beyond plain frames: the video's codec, seamless loops,
// stills, the pre-roll and sub-steps. Its options, the checks that tie them
// to the rest of the command line, the plan of plug-in frames and the summary
// lines. No GL.
#pragma once

#include "tools/common/Background.h"
#include "tools/common/Size.h"
#include "tools/render/ClipPlan.h"
#include "tools/render/Codecs.h"
#include "tools/render/RenderVideo.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tools::render {

// Numbers as given, parsed by PlanClip with the one parser render and
// gallery share.
struct ClipOptions {
    std::string codec = "h264";
    bool premultiplied = false;
    std::string loop; // seconds
    std::string crossfade = "1";
    std::string still;
    std::string at = "0";
    std::string preroll = "0";
    std::string substeps; // empty picks them from the rate
    bool overwrite = false;
    std::string stallSeconds = "120";
    // Which of the options that exclude each other were given.
    bool secondsGiven = false;
    bool framesGiven = false;
    bool codecGiven = false;
    bool loopGiven = false;
    bool crossfadeGiven = false;
    bool atGiven = false;
    bool prerollGiven = false;
};

// Adds --codec (and `--codec list`, which prints the table and exits),
// --premultiplied, --loop, --crossfade, --still, --at, --preroll, --substeps,
// --overwrite and --stall-timeout.
void AddClipOptions(CLI::App* app, ClipOptions* options);
// Records which options were given; call after parsing.
void NoteGiven(const CLI::App& app, ClipOptions* options);

struct ClipSetup {
    ClipPlan plan;
    const Codec* codec = nullptr; // when there is a video
    VideoPrograms programs;       // likewise
    bool offline = false;         // loops and stills need the offline clock
    double stallSeconds = DefaultStallSeconds;
    bool hardCut = false; // a loop asked for with --crossfade 0
    // The video's temporary file, made while planning so that an unwritable
    // folder is found before the plug-in is loaded, not after the pre-roll.
    std::shared_ptr<common::PendingFile> output;
};

struct ClipRequest {
    std::string video; // --video, or empty
    std::string out;   // --out, or empty
    common::Size size;
    common::FrameRate rate;
    std::int64_t frames = 0; // from --seconds or --frames
    bool offline = false;
    common::Background background = common::Background::Transparent;
    std::string backgroundName = "transparent"; // as given
};

// Checks the options against each other and the machine (ffmpeg's encoders,
// names already taken) and plans the plug-in frames. On failure returns none
// with the exit code and the reason.
std::optional<ClipSetup> PlanClip(const ClipOptions& options, const ClipRequest& request, int* exitCode,
                                  std::string* error);

VideoRequest VideoRequestFor(const ClipOptions& options, const ClipSetup& setup, const ClipRequest& request);

// A kept frame (premultiplied readback, bottom row first) as the still's
// straight-alpha PNG, written under a temporary name and then renamed.
bool WriteStill(const ClipOptions& options, const std::vector<std::uint8_t>& pixels, common::Size size,
                std::string* error);

// "frame 12", "pre-roll frame -3" or "sub-step 7": where a failing call was.
std::string CallName(const ClipPlan& plan, std::int64_t call);

// The summary lines on the video (codec, padding, alpha, size, bitrate), the
// loop, the still, the pre-roll and sub-steps; videoNote is what the finished
// video adds (VideoPipe::Note).
void PrintClipSummary(const ClipOptions& options, const ClipSetup& setup, const ClipRequest& request,
                      const std::string& videoNote);

} // namespace tools::render
