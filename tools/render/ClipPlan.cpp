// After the coarse part, output frame f is plug-in frame (preroll + f) *
// substeps at the call rate: exactly the time frame preroll + f has at the
// output rate.
#include "tools/render/ClipPlan.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

// A well-mixed 64-bit hash (the splitmix64 finaliser) of a lattice point.
std::uint64_t LatticeHash(std::int64_t x, std::int64_t y, std::uint64_t octave) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ octave * 0x165667B19E3779F9ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

double LatticeValue(std::int64_t x, std::int64_t y, std::uint64_t octave) {
    return static_cast<double>(LatticeHash(x, y, octave) >> 11) * 0x1p-53;
}

double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Value noise of one octave at (x, y), in lattice cells.
double ValueNoise(double x, double y, std::uint64_t octave) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double sx = Fade(x - fx);
    const double sy = Fade(y - fy);
    const double top =
        LatticeValue(ix, iy, octave) + (LatticeValue(ix + 1, iy, octave) - LatticeValue(ix, iy, octave)) * sx;
    const double bottom = LatticeValue(ix, iy + 1, octave) +
                          (LatticeValue(ix + 1, iy + 1, octave) - LatticeValue(ix, iy + 1, octave)) * sx;
    return top + (bottom - top) * sy;
}

// Two octaves whose coarse cells are a third of the shorter side: patches a
// good deal larger than a flake, so few flakes are cut where the two meet.
// Measured over the five looks, smaller cells cut more flakes and larger ones
// gain nothing.
double DissolveNoise(int x, int y, double cell) {
    return ValueNoise(x / cell, y / cell, 0) + 0.5 * ValueNoise(2 * x / cell, 2 * y / cell, 1);
}

} // namespace

void Crossfade(const std::vector<std::uint8_t>& clip, const std::vector<std::uint8_t>& partner, int width,
               int height, std::int64_t weight, std::int64_t crossfade, std::vector<std::uint8_t>* out) {
    std::vector<std::uint8_t> result = clip;
    const std::size_t pixels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    if (pixels * 4 > clip.size() || pixels * 4 > partner.size() || crossfade <= 0) {
        *out = std::move(result);
        return;
    }
    const double cell = std::max(1.0, std::min(width, height) / 3.0);
    // Ranked by noise, ties by position: weight / crossfade of the pixels
    // show the partner, and each frame keeps those of the frame before.
    std::vector<std::pair<double, std::size_t>> order(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        order[i] = {DissolveNoise(static_cast<int>(i % width), static_cast<int>(i / width), cell), i};
    const std::int64_t w = std::clamp<std::int64_t>(weight, 0, crossfade);
    const auto taken = static_cast<std::size_t>(static_cast<unsigned __int128>(pixels) * w / crossfade);
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(taken), order.end());
    for (std::size_t n = 0; n < taken; ++n)
        std::copy_n(partner.begin() + static_cast<std::ptrdiff_t>(order[n].second * 4), 4,
                    result.begin() + static_cast<std::ptrdiff_t>(order[n].second * 4));
    *out = std::move(result);
}

} // namespace tools::render
