// Sprite vertex stage on the GPU, captured by transform feedback, against the
// CPU reference, plus the rules the reference must follow on its own.
#include "SpriteFixtures.h"
#include "reference/Sprite.h"
#include "support/GlTest.h"
#include "support/SpriteRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fixtures::FarSeed;
using fixtures::Flake;
using fixtures::GlintPeakTime;
using fixtures::GlintSeed;
using fixtures::MidSeed;
using fixtures::NearSeed;
using reference::FlakeTexels;
using reference::SpriteUniforms;
using reference::SpriteVertex;

// Tolerances, relative to the reference value with a small absolute floor:
// - position, size, stretch and direction come from +, *, / and sqrt, which
//   are IEEE-exact on llvmpipe; a few ulps cover a reordered division.
// - colour and glint also pass through sin and pow(x, 60): llvmpipe's sin and
//   log2/exp2 are polynomial approximations good to ~1e-7 relative, and pow
//   multiplies the log2 error by 60, so ~1e-5 relative; 1e-4 leaves margin
//   without hiding a wrong factor (the smallest factor checked is 1.096).
constexpr float ExactRel = 4e-6f;
constexpr float LightRel = 1e-4f;

void ExpectNear(float gpu, float ref, float rel, const std::string& what) {
    EXPECT_NEAR(gpu, ref, rel * std::fabs(ref) + 1e-6f) << what;
}

void ExpectMatches(const SpriteVertex& gpu, const SpriteVertex& ref, const std::string& name) {
    for (int i = 0; i < 4; ++i)
        ExpectNear(gpu.position[i], ref.position[i], ExactRel, name + " position");
    // The size enters with the glint, so it carries the glint's tolerance.
    ExpectNear(gpu.pointSize, ref.pointSize, ref.vGl > 0.0f ? LightRel : ExactRel, name + " pointSize");
    for (int i = 0; i < 3; ++i)
        ExpectNear(gpu.vCol[i], ref.vCol[i], LightRel, name + " vCol");
    for (int i = 0; i < 2; ++i)
        ExpectNear(gpu.vDir[i], ref.vDir[i], ExactRel, name + " vDir");
    ExpectNear(gpu.vK, ref.vK, ref.vGl > 0.0f ? LightRel : ExactRel, name + " vK");
    ExpectNear(gpu.vDisc, ref.vDisc, ExactRel, name + " vDisc");
    ExpectNear(gpu.vGl, ref.vGl, LightRel, name + " vGl");
}

class SpriteVertexTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string log;
        ASSERT_TRUE(rig.Init(&log)) << log;
    }
    void TearDown() override {
        rig.Release();
        GlTest::TearDown();
    }

    // Runs flakes through the GPU at ids first.., checks every output against
    // the reference and returns the GPU's vertices.
    std::vector<SpriteVertex> Run(const SpriteUniforms& u, const std::vector<FlakeTexels>& flakes,
                                  const std::string& name, int first = 0) {
        rig.SetFlakes(flakes, first);
        rig.SetUniforms(u);
        auto gpu = rig.Capture(first, static_cast<int>(flakes.size()));
        for (size_t i = 0; i < flakes.size(); ++i)
            ExpectMatches(gpu[i], reference::SpriteVertexStage(u, flakes[i]),
                          name + " #" + std::to_string(i));
        return gpu;
    }

    testsupport::SpriteRig rig;
};

TEST_F(SpriteVertexTest, CulledTexelsWriteTheParkedVertex) {
    SpriteUniforms u;
    FlakeTexels neverSpawned = Flake(0.1f, 0.2f, 0.3f, -0.4f, MidSeed);
    neverSpawned.s0 = {0.1f, 0.2f, 0.0f, 0.0f};
    FlakeTexels negativeLife = neverSpawned;
    negativeLife.s0[3] = -1.0f;
    FlakeTexels negativeAge = Flake(0.1f, 0.2f, 0.3f, -0.4f, MidSeed);
    negativeAge.s0[2] = -0.01f;
    FlakeTexels diedThisStep = Flake(0.1f, 0.2f, 0.3f, -0.4f, MidSeed);
    diedThisStep.s0[2] = diedThisStep.s0[3];
    FlakeTexels pastLife = diedThisStep;
    pastLife.s0[2] += 1.0f;
    const FlakeTexels alive = Flake(0.1f, 0.2f, 0.3f, -0.4f, MidSeed);
    const auto gpu = Run(u, {neverSpawned, negativeLife, negativeAge, diedThisStep, pastLife, alive}, "cull");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const SpriteVertex& v = gpu[i];
        EXPECT_EQ(v.position, (std::array<float, 4>{2, 2, 2, 1}));
        EXPECT_EQ(v.pointSize, 0.0f);
        EXPECT_EQ(v.vCol, (std::array<float, 3>{0, 0, 0}));
        EXPECT_EQ(v.vDir, (std::array<float, 2>{1, 0}));
        EXPECT_EQ(v.vK, 1.0f);
        EXPECT_EQ(v.vDisc, 0.0f);
        EXPECT_EQ(v.vGl, 0.0f);
    }
    EXPECT_GT(gpu[5].pointSize, 1.0f);
    EXPECT_GT(gpu[5].vCol[0], 0.0f);
}

TEST_F(SpriteVertexTest, NearlyStillFlakesPointRight) {
    SpriteUniforms u;
    u.SizeSpd = 0.3f;
    const auto gpu = Run(u,
                         {Flake(0, 0, 0, 0, FarSeed), Flake(0, 0, 0.5e-4f, 0, FarSeed),
                          Flake(0, 0, -3e-5f, 4e-5f, FarSeed), Flake(0, 0, 1.2e-4f, -1.6e-4f, FarSeed)},
                         "still");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gpu[i].vDir, (std::array<float, 2>{1, 0})) << i;
    EXPECT_NEAR(gpu[3].vDir[0], 0.6f, 1e-6f);
    EXPECT_NEAR(gpu[3].vDir[1], -0.8f, 1e-6f);
}

TEST_F(SpriteVertexTest, NoStreakStrengthKeepsEveryFlakeRound) {
    SpriteUniforms u;
    u.SizeSpd = 0.0f;
    u.HalfH = 540.0f;
    const auto gpu = Run(u,
                         {Flake(0, 0, 3.9f, 0, NearSeed), Flake(0.5f, -0.5f, -2.0f, -2.0f, MidSeed),
                          Flake(-1, 0.9f, 0.1f, -4.0f, FarSeed)},
                         "round");
    for (const SpriteVertex& v : gpu)
        EXPECT_EQ(v.vK, 1.0f);
}

// DepthK 0 makes rel exactly 0.8, so SizePx 0.9375 asks for a 0.75-pixel flake.
TEST_F(SpriteVertexTest, SubPixelFlakeIsDrawnAtOneAndAHalfPixelsAtAQuarterBrightness) {
    SpriteUniforms u;
    u.DepthK = 0.0f;
    u.Time = 3.0f;
    u.SizePx = 0.9375f;
    const FlakeTexels flake = Flake(0.25f, -0.5f, 0.0f, -0.3f, MidSeed);
    const SpriteVertex tiny = Run(u, {flake}, "tiny")[0];
    u.SizePx = 1.875f;
    const SpriteVertex full = Run(u, {flake}, "full")[0];
    EXPECT_EQ(tiny.pointSize, 1.5f);
    EXPECT_EQ(full.pointSize, 1.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tiny.vCol[i] / full.vCol[i], 0.25f, 1e-6f);
}

TEST_F(SpriteVertexTest, SizeCapShortensStreaksAndKeepsLargeFlakesRound) {
    SpriteUniforms u;
    u.DepthK = 0.0f; // rel 0.8
    u.MaxPt = 8.0f;
    u.SizeSpd = 0.3f;
    u.HalfH = 180.0f;
    u.SizePx = 5.0f; // sz 4
    // speed 25/9 gives k = 1 + 0.3 * 6 * 25/9 = 6: ps 24, capped to 8 with k 2.
    const float fast = 25.0f / 9.0f;
    auto gpu = Run(u, {Flake(0, 0, 0, 0, MidSeed), Flake(0, 0, 0, -fast, MidSeed)}, "cap");
    EXPECT_NEAR(gpu[0].pointSize, 4.0f, 1e-5f);
    EXPECT_EQ(gpu[0].vK, 1.0f);
    EXPECT_EQ(gpu[1].pointSize, 8.0f);
    EXPECT_NEAR(gpu[1].vK, 2.0f, 1e-5f);

    u.SizePx = 20.0f; // sz 16, larger than MaxPt even when round
    // speed 5/18 gives k = 1.5: ps 24 and k * 8 / 24 = 0.5, so it becomes round.
    gpu = Run(u, {Flake(0, 0, 0, 0, MidSeed), Flake(0, 0, 5.0f / 18.0f, 0, MidSeed)}, "round cap");
    for (const SpriteVertex& v : gpu) {
        EXPECT_EQ(v.pointSize, 8.0f);
        EXPECT_EQ(v.vK, 1.0f);
    }
}

TEST_F(SpriteVertexTest, StretchStopsAtFortyEight) {
    SpriteUniforms u;
    u.DepthK = 0.0f;
    u.SizePx = 1.25f; // sz 1
    u.SizeSpd = 0.3f;
    u.HalfH = 540.0f;
    u.MaxPt = 64.0f;
    const auto gpu = Run(
        u,
        {Flake(0, 0, 8.0f, 0, FarSeed), Flake(0, 0, -30.0f, 40.0f, FarSeed), Flake(0, 0, 2.0f, 0, FarSeed)},
        "k48");
    EXPECT_EQ(gpu[0].vK, 48.0f);
    EXPECT_EQ(gpu[1].vK, 48.0f);
    EXPECT_NEAR(gpu[0].pointSize, 48.0f, 1e-4f);
    EXPECT_LT(gpu[2].vK, 48.0f);
}

// The reference on its own: DepthK 0 flattens size and dimming, yet near
// layers still come out brighter through 1 + 0.6 z + 0.12 rel.
TEST(SpriteReference, DepthZeroFlattensSizeButNotTheBrightnessBoost) {
    SpriteUniforms u;
    u.DepthK = 0.0f;
    reference::SpriteTerms far, near;
    reference::SpriteVertexStage(u, Flake(0, 0, 0, 0, FarSeed), &far);
    reference::SpriteVertexStage(u, Flake(0, 0, 0, 0, NearSeed), &near);
    for (const auto& t : {far, near}) {
        EXPECT_EQ(t.rel, 0.8f);
        EXPECT_EQ(t.depthDim, 1.0f);
    }
    EXPECT_NEAR(far.depthBoost, 1.096f, 1e-5f);
    EXPECT_NEAR(near.depthBoost, 1.096f + 0.6f * near.z, 1e-6f);
    EXPECT_GT(near.z, 0.97f);
    EXPECT_LT(near.depthBoost, 1.696f);
}

TEST_F(SpriteVertexTest, DepthZeroGivesNoDiscAndEqualSizes) {
    SpriteUniforms u;
    u.DepthK = 0.0f;
    u.SizePx = 10.0f;
    const auto gpu = Run(u, {Flake(0, 0, 0, -0.2f, FarSeed), Flake(0, 0, 0, -0.2f, NearSeed)}, "depth0");
    for (const SpriteVertex& v : gpu) {
        EXPECT_EQ(v.vDisc, 0.0f);
        EXPECT_NEAR(v.pointSize, 8.0f, 1e-5f);
    }
}

TEST_F(SpriteVertexTest, NearFlakesBecomeDiscsAndGrowWithDepthStrength) {
    SpriteUniforms u;
    u.DepthK = 1.7f;
    const auto gpu = Run(
        u, {Flake(0, 0, 0, -0.2f, FarSeed), Flake(0, 0, 0, -0.2f, MidSeed), Flake(0, 0, 0, -0.2f, NearSeed)},
        "disc");
    EXPECT_EQ(gpu[0].vDisc, 0.0f);
    EXPECT_GT(gpu[1].vDisc, 0.2f);
    EXPECT_LT(gpu[1].vDisc, 1.0f);
    EXPECT_EQ(gpu[2].vDisc, 1.0f);
    EXPECT_GT(gpu[2].pointSize, 4.0f * gpu[0].pointSize);
}

// The glint seed at its peak, with and without Sparkle: 2.6 times the sprite,
// four times the light, the tint halfway to white.
TEST_F(SpriteVertexTest, FullGlintAndNoSparkle) {
    SpriteUniforms u;
    u.Time = GlintPeakTime;
    u.Colour = {1.0f, 0.5f, 0.0f};
    u.DepthK = 1.0f;
    const FlakeTexels flake = Flake(-0.3f, 0.4f, 0.05f, -0.2f, GlintSeed);
    u.Sparkle = 0.0f;
    const SpriteVertex dull = Run(u, {flake}, "sparkle 0")[0];
    u.Sparkle = 1.0f;
    const SpriteVertex glint = Run(u, {flake}, "sparkle 1")[0];

    EXPECT_EQ(dull.vGl, 0.0f);
    EXPECT_NEAR(dull.vCol[1] / dull.vCol[0], 0.5f, 1e-6f);
    EXPECT_EQ(dull.vCol[2], 0.0f);

    EXPECT_NEAR(glint.vGl, 1.0f, 1e-4f);
    EXPECT_NEAR(glint.pointSize / dull.pointSize, 2.6f, 1e-4f);
    EXPECT_NEAR(glint.vCol[0] / dull.vCol[0], 4.0f, 1e-3f);
    EXPECT_NEAR(glint.vCol[1] / glint.vCol[0], 0.75f, 1e-4f);
    EXPECT_NEAR(glint.vCol[2] / glint.vCol[0], 0.5f, 1e-4f);
}

// Flakes straddling the first and second state rows: the lookup is by
// gl_VertexID mod and div 512.
TEST_F(SpriteVertexTest, LookupCrossesStateRows) {
    SpriteUniforms u;
    u.SizeSpd = 0.3f;
    std::vector<FlakeTexels> flakes;
    for (int i = 0; i < 6; ++i)
        flakes.push_back(
            Flake(-1.5f + 0.5f * i, 0.9f - 0.3f * i, 0.2f * i, -0.5f, fixtures::Seed(1000003u * (i + 1))));
    const auto gpu = Run(u, flakes, "rows", 509);
    for (size_t i = 1; i < gpu.size(); ++i)
        EXPECT_NE(gpu[i].position[0], gpu[i - 1].position[0]);
}

// A broad sweep: many seeds, ages, speeds and each look's sprite uniforms, in
// a portrait world frame (YS > 1) so YDIV is exercised.
TEST_F(SpriteVertexTest, SweepAgreesWithReference) {
    struct Look {
        float sizePx, sizeSpd, gain, sparkle, depthK;
    };
    const Look looks[] = {{4.192f, 0, 4.912f, 0, 1.0f},    {3.648f, 0, 3.088f, 0, 0.75f},
                          {2.568f, 0.3f, 3.873f, 0, 0.6f}, {7.008f, 0, 4.147f, 0, 1.7f},
                          {3.912f, 0, 4.273f, 1.0f, 1.0f}, {3.0f, 0.3f, 2.0f, 0.5f, 3.4f}};
    std::vector<FlakeTexels> flakes;
    unsigned h = 12345u;
    auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<float>(h >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 96; ++i) {
        const float life = 3.9f + 4.7f * next();
        FlakeTexels f;
        f.s0 = {next() * 2.0f - 1.0f, next() * 3.5f - 1.75f, life * next(), life};
        const float speed = next() * 4.0f;
        const float angle = next() * 6.2831853f;
        f.s1 = {speed * std::cos(angle), speed * std::sin(angle), fixtures::Seed(h >> 8), 0.0f};
        flakes.push_back(f);
    }
    int index = 0;
    for (const Look& look : looks) {
        SpriteUniforms u;
        u.Aspect = 1.0f;
        u.YS = 1.7777778f;
        u.HalfH = 540.0f;
        u.SizePx = look.sizePx;
        u.SizeSpd = look.sizeSpd;
        u.Gain = look.gain;
        u.Sparkle = look.sparkle;
        u.DepthK = look.depthK;
        u.Time = 0.7f + 13.1f * index;
        u.MaxPt = 64.0f;
        u.Colour = {0.9f, 0.95f, 1.0f};
        Run(u, flakes, "look " + std::to_string(index++));
    }
}

} // namespace
