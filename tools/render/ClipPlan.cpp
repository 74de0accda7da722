// Output frame f is plug-in frame (preroll + f) * substeps: at the call rate
// that is exactly the time frame preroll + f has at the output rate.
#include "tools/render/ClipPlan.h"

#include <cmath>

namespace tools::render {

int AutoSubsteps(FrameRate rate, double floorFps) {
    if (!(floorFps > 0) || rate.Value() >= floorFps)
        return 1;
    return static_cast<int>(std::ceil(floorFps / rate.Value() - 1e-9));
}

std::optional<std::int64_t> ClipPlan::FrameOfCall(std::int64_t call) const {
    if (call < 0 || call % substeps != 0 || call >= Calls())
        return std::nullopt;
    return call / substeps - preroll;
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
