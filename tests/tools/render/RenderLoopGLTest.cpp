// A loop's crossfade as a media server plays it, look by look: every blended
// frame keeps the brightness and the density of the clip's ordinary frames,
// and no step inside it stands out from the ordinary steps. Runs ffgl-host
// as a subprocess with the offline clock and reads its PNG frames back.
#include "host/Png.h"
#include "support/Subprocess.h"
#include "tests/tools/ScratchTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>

namespace {

using Frame = std::vector<std::uint8_t>; // premultiplied RGBA, top row first

constexpr int Fps = 30;
constexpr int Frames = 4 * Fps;  // --loop 4
constexpr int Blended = 1 * Fps; // --crossfade 1
constexpr int Ordinary = Frames - Blended;

// The PNG frames are straight alpha: premultiplied again they are the
// plug-in's colour within one step.
Frame ReadPremultiplied(const std::filesystem::path& file) {
    std::string error;
    const std::optional<host::Image> image = host::ReadPng(file.string(), &error);
    EXPECT_TRUE(image) << error;
    Frame p = image ? image->pixels : Frame();
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<std::uint8_t>((p[i + c] * p[i + 3] + 127) / 255);
    return p;
}

// What a frame looks like: the 99.9th percentile of max(R, G, B) and the
// pixels where it is over 128. Over a transparent background that is the
// alpha; over black it is the light.
struct Look {
    double bright;
    double solid;
};

Look Measure(const Frame& f) {
    std::vector<int> light;
    for (size_t i = 0; i + 3 < f.size(); i += 4)
        light.push_back(std::max({f[i], f[i + 1], f[i + 2]}));
    const size_t at = static_cast<size_t>(std::ceil(0.999 * static_cast<double>(light.size()))) - 1;
    std::nth_element(light.begin(), light.begin() + static_cast<std::ptrdiff_t>(at), light.end());
    const double bright = light[at];
    return {bright,
            static_cast<double>(std::count_if(light.begin(), light.end(), [](int v) { return v > 128; }))};
}

// The seam test's measure: mean absolute difference per channel value.
double MeanStep(const Frame& a, const Frame& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

// The largest distance of the blended frames from the ordinary ones'
// mean, in their standard deviations.
double Sigmas(const std::vector<double>& values) {
    const double mean = std::accumulate(values.begin(), values.begin() + Ordinary, 0.0) / Ordinary;
    double var = 0;
    for (int n = 0; n < Ordinary; ++n)
        var += (values[n] - mean) * (values[n] - mean) / (Ordinary - 1);
    double most = 0;
    for (int n = Ordinary; n < Frames; ++n)
        most = std::max(most, std::abs(values[n] - mean) / std::sqrt(var));
    return most;
}

struct LookRow {
    const char* look;
    // How far a step inside the crossfade may exceed the largest ordinary
    // one. Bokeh Flakes' large, slow discs differ between the two snowfields
    // over far more pixels than they move in a frame: whichever way the
    // pixels change over, that adds about a third to a step (a weighted
    // blend adds 8 to 16 %).
    double stepRoom;
};

void PrintTo(const LookRow& row, std::ostream* os) {
    *os << row.look;
}

class LoopLooks : public toolstest::ScratchTest, public ::testing::WithParamInterface<LookRow> {};

TEST_P(LoopLooks, CrossfadeFramesLookLikeOrdinaryFrames) {
    const LookRow row = GetParam();
    const testsupport::Outcome o =
        testsupport::Run({FFGL_HOST, "render", ZEL_PLUGIN, "--size", "128x72", "--fps", std::to_string(Fps),
                          "--preroll", "28", "--loop", "4", "--crossfade", "1", "--set",
                          std::string("Look=") + row.look, "--out", scratch.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    std::vector<Frame> clip;
    std::vector<double> bright, solid;
    for (int n = 0; n < Frames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", n);
        clip.push_back(ReadPremultiplied(scratch / name));
        const Look look = Measure(clip.back());
        bright.push_back(look.bright);
        solid.push_back(look.solid);
    }
    double largest = 0;
    for (int n = 1; n < Ordinary; ++n)
        largest = std::max(largest, MeanStep(clip[n - 1], clip[n]));
    double blendedStep = 0;
    for (int n = Ordinary; n < Frames; ++n)
        blendedStep = std::max(blendedStep, MeanStep(clip[n - 1], clip[n]));
    const double seam = MeanStep(clip.back(), clip.front());
    std::printf(
        "%s: 99.9th percentile %.1f sigma, solid pixels %.1f sigma; crossfade step %.2fx and seam step "
        "%.2fx the largest ordinary step\n",
        row.look, Sigmas(bright), Sigmas(solid), blendedStep / largest, seam / largest);
    EXPECT_LE(Sigmas(bright), 5) << row.look << ": the crossfade dims or brightens";
    EXPECT_LE(Sigmas(solid), 5) << row.look << ": the crossfade thins or thickens the snow";
    EXPECT_LE(blendedStep, row.stepRoom * largest) << row.look << ": a step inside the crossfade pops";
    EXPECT_LE(seam, largest) << row.look << ": the seam jumps";
}

INSTANTIATE_TEST_SUITE_P(EveryLook, LoopLooks,
                         ::testing::Values(LookRow{"Gentle Dora", 1.1}, LookRow{"Heavy Dora", 1.1},
                                           LookRow{"Blizzard", 1.1}, LookRow{"Bokeh Flakes", 1.45},
                                           LookRow{"Sparkle Dora", 1.1}),
                         [](const ::testing::TestParamInfo<LookRow>& info) {
                             std::string name = info.param.look;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
