// Which plug-in frames a render asks for and which it keeps: a pre-roll that
// is drawn but not written, sub-steps for frame rates below what a plug-in's
// time step cap allows, and the crossfade that closes a seamless loop. Pure.
#pragma once

#include "tools/common/FrameTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tools::render {

// Plug-ins commonly cap one frame's time step at 0.05 s: slower rates are
// drawn at a multiple of at least this many frames a second.
constexpr double SubstepFloorFps = 20;

// The smallest k with rate * k >= floorFps.
int AutoSubsteps(common::FrameRate rate, double floorFps = SubstepFloorFps);

// The pre-roll frames that can be drawn coarsely: all but those a loop
// blends with, and the last one, whose step into frame 0 is a normal step.
std::int64_t CoarsePreroll(std::int64_t preroll, std::int64_t crossfade);

struct ClipPlan {
    common::FrameRate rate;     // of the output
    int substeps = 1;           // plug-in frames per output frame
    std::int64_t preroll = 0;   // output frames drawn before frame 0 and not written
    std::int64_t frames = 0;    // output frames written
    std::int64_t crossfade = 0; // a loop's last this many frames blend into the pre-roll's last
    // The first this many pre-roll frames are drawn coarsely: as few calls as
    // keep every time step within 1 / SubstepFloorFps. Pre-roll is mostly
    // time to pass, and each call costs a full frame.
    std::int64_t coarse = 0;

    // The rate the plug-in is drawn at: rate * substeps.
    common::FrameRate CallRate() const { return {rate.num * substeps, rate.den}; }
    // The calls of the coarse part, which ends where pre-roll frame
    // -(preroll - coarse) begins.
    std::int64_t CoarseCalls() const;
    // The call that gives output frame 0, where the rendered span begins.
    std::int64_t FirstFrameCall() const { return CoarseCalls() + (preroll - coarse) * substeps; }
    // Plug-in frames from instantiation to the last kept one.
    std::int64_t Calls() const { return CoarseCalls() + (preroll - coarse + frames - 1) * substeps + 1; }
    // Plug-in time of call m, in ns since instantiation.
    std::int64_t CallTimeNs(std::int64_t call) const;
    // The output frame call m gives, from -preroll to frames - 1, or none for
    // the sub-steps between.
    std::optional<std::int64_t> FrameOfCall(std::int64_t call) const;
    // Loops: the pre-roll frame that output frame f blends with (f - frames),
    // or none outside the crossfade.
    std::optional<std::int64_t> PartnerOf(std::int64_t frame) const;
    // The partner's weight in frame f, out of crossfade: 1 for the first
    // blended frame, crossfade for the last.
    std::int64_t PartnerWeight(std::int64_t frame) const { return frame - (frames - crossfade) + 1; }
    // Pre-roll frames a loop keeps for its crossfade: -crossfade .. -1.
    bool Keeps(std::int64_t frame) const { return frame < 0 && frame >= -crossfade; }
};

// Output frame f of a loop, f in [frames - crossfade, frames): the clip's
// frame dissolving into its partner, a premultiplied RGBA8 picture of
// width x height. Each pixel is wholly one or the other: a smooth noise field
// over the picture gives every place its own moment to change, and the
// partner holds the (f - (frames - crossfade) + 1) / crossfade of the pixels
// whose noise is lowest. So every frame keeps the brightness and the density
// of an ordinary one, where a weighted blend would show both snowfields at
// part strength. The last frame is the pre-roll's last, which frame 0
// follows as any frame follows the one before. Deterministic: the same
// inputs give the same bytes.
void Crossfade(const std::vector<std::uint8_t>& clip, const std::vector<std::uint8_t>& partner, int width,
               int height, std::int64_t weight, std::int64_t crossfade, std::vector<std::uint8_t>* out);

} // namespace tools::render
