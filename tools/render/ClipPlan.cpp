// After the coarse part, output frame f is plug-in frame (preroll + f) *
// substeps at the call rate: exactly the time frame preroll + f has at the
// output rate.
#include "tools/render/ClipPlan.h"

#include <algorithm>
#include <cmath>

namespace tools::render {

int AutoSubsteps(common::FrameRate rate, double floorFps) {
    if (!(floorFps > 0) || rate.Value() >= floorFps)
        return 1;
    return static_cast<int>(std::ceil(floorFps / rate.Value() - 1e-9));
}

std::int64_t CoarsePreroll(std::int64_t preroll, std::int64_t crossfade) {
    return std::max<std::int64_t>(0, preroll - std::max<std::int64_t>(crossfade, 1));
}

namespace {

constexpr std::int64_t CoarseStepNs = static_cast<std::int64_t>(1e9 / SubstepFloorFps);

} // namespace

std::int64_t ClipPlan::CoarseCalls() const {
    if (coarse <= 0)
        return 0;
    const std::int64_t spanNs = common::FrameTimeNs(coarse, rate);
    return (spanNs + CoarseStepNs - 1) / CoarseStepNs;
}

std::int64_t ClipPlan::CallTimeNs(std::int64_t call) const {
    const std::int64_t coarseCalls = CoarseCalls();
    if (call < coarseCalls) {
        // Evenly spaced over the coarse span, each step at most CoarseStepNs.
        const __int128 spanNs = common::FrameTimeNs(coarse, rate);
        return static_cast<std::int64_t>((2 * call * spanNs + coarseCalls) / (2 * coarseCalls));
    }
    return common::FrameTimeNs(coarse * substeps + (call - coarseCalls), CallRate());
}

std::optional<std::int64_t> ClipPlan::FrameOfCall(std::int64_t call) const {
    const std::int64_t fine = call - CoarseCalls();
    if (fine < 0 || fine % substeps != 0 || call >= Calls())
        return std::nullopt;
    return fine / substeps + coarse - preroll;
}

std::optional<std::int64_t> ClipPlan::PartnerOf(std::int64_t frame) const {
    if (crossfade <= 0 || frame < frames - crossfade || frame >= frames)
        return std::nullopt;
    return frame - frames;
}

void Crossfade(const std::vector<std::uint8_t>& clip, const std::vector<std::uint8_t>& partner,
               std::int64_t weight, std::int64_t crossfade, std::vector<std::uint8_t>* out) {
    out->resize(clip.size());
    const std::uint64_t c = static_cast<std::uint64_t>(crossfade);
    const std::uint64_t w = static_cast<std::uint64_t>(weight);
    for (size_t i = 0; i < clip.size() && i < partner.size(); ++i)
        (*out)[i] = static_cast<std::uint8_t>((clip[i] * (c - w) + partner[i] * w + c / 2) / c);
}

} // namespace tools::render
