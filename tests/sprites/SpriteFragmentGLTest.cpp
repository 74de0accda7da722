// Sprite fragment stage: single sprites rendered into float targets, compared
// pixel for pixel with the reference profile fed from the GPU's own vertex
// outputs, so this checks the fragment stage alone.
#include "SpriteFixtures.h"
#include "reference/Sprite.h"
#include "support/GlTest.h"
#include "support/SpriteRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using fixtures::Flake;
using reference::SpriteUniforms;
using reference::SpriteVertex;

constexpr int Size = 64;
constexpr float Sentinel = -1.0f;

// Pixel tolerance. The rasteriser places the sprite on a grid of 1/256 pixel
// (llvmpipe's 8 sub-pixel bits), so gl_PointCoord may be off by that much;
// the profile is steep on the star arms (exp(-26 |q|)) and in streaks (r2
// scaled by vK^2), so each pixel may differ by what the reference itself
// changes over a 1/256-pixel shift. On top: 2e-4 relative for exp and the
// interpolation in float, and 2e-5 of the sprite's brightest channel.
constexpr float SampleShift = 1.0f / 256.0f;
constexpr float PixelRel = 2e-4f;
constexpr float PixelFloor = 2e-5f;
// Pixel centres this close to the core's rim r2 = 1 may fall on either side on
// the GPU; the profile jumps there (0.011 to 0), so they are not compared.
constexpr float RimBand = 2e-3f;

struct Case {
    const char* name;
    SpriteUniforms u;
    reference::FlakeTexels flake;
};

struct Counts {
    int compared = 0;
    int core = 0;      // r2 <= 1
    int outside = 0;   // in the square, r2 > 1, lit (the star)
    int discarded = 0; // in the square, not lit
    int skipped = 0;
};

class SpriteFragmentTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string log;
        ASSERT_TRUE(rig.Init(&log)) << log;
        target = testsupport::MakeTarget(Size, Size, GL_RGBA32F);
        ASSERT_NE(target.fbo, 0u);
    }
    void TearDown() override {
        testsupport::ReleaseTarget(target);
        rig.Release();
        GlTest::TearDown();
    }

    // Renders one sprite twice, additively over 0 and replacing a sentinel
    // (to see discards), and checks every pixel. Returns the vertex and counts.
    Counts Check(const Case& c, SpriteVertex* vertexOut = nullptr) {
        SCOPED_TRACE(c.name);
        Counts n;
        rig.SetFlakes({c.flake});
        rig.SetUniforms(c.u);
        const SpriteVertex v = rig.Capture(0, 1)[0];
        if (vertexOut)
            *vertexOut = v;
        const float xw = (v.position[0] / v.position[3] + 1.0f) * 0.5f * Size;
        const float yw = (v.position[1] / v.position[3] + 1.0f) * 0.5f * Size;
        const float half = v.pointSize * 0.5f;
        // The fixture must keep every square edge clear of pixel centres.
        for (int i = 0; i < Size; ++i) {
            const float centre = i + 0.5f;
            for (float edge : {xw - half, xw + half, yw - half, yw + half})
                EXPECT_GT(std::fabs(centre - edge), 0.01f) << "fixture edge on a pixel centre";
        }
        rig.Draw(target, 0, 1);
        const std::vector<float> added = testsupport::ReadTarget(target);
        testsupport::SpriteRig::DrawOptions replace;
        replace.additive = false;
        for (float& f : replace.clear)
            f = Sentinel;
        rig.Draw(target, 0, 1, replace);
        const std::vector<float> replaced = testsupport::ReadTarget(target);

        const float peak = std::max(v.vCol[0], std::max(v.vCol[1], v.vCol[2]));
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const float* a = &added[(y * Size + x) * 4];
                const float* r = &replaced[(y * Size + x) * 4];
                const std::string at = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                EXPECT_EQ(a[3], 0.0f) << at << " alpha";
                const float dx = x + 0.5f - xw;
                const float dy = y + 0.5f - yw;
                if (std::fabs(dx) >= half || std::fabs(dy) >= half) {
                    for (int ch = 0; ch < 4; ++ch) {
                        EXPECT_EQ(a[ch], 0.0f) << at << " outside the square";
                        EXPECT_EQ(r[ch], Sentinel) << at << " outside the square";
                    }
                    continue;
                }
                float r2 = 0.0f;
                const float f = reference::SpriteProfile(dx / half, dy / half, v, &r2);
                if (std::fabs(r2 - 1.0f) < RimBand) {
                    ++n.skipped;
                    continue;
                }
                ++n.compared;
                if (f == 0.0f) {
                    ++n.discarded;
                    for (int ch = 0; ch < 4; ++ch) {
                        EXPECT_EQ(a[ch], 0.0f) << at << " discarded";
                        EXPECT_EQ(r[ch], Sentinel) << at << " discarded";
                    }
                    continue;
                }
                (r2 <= 1.0f ? n.core : n.outside) += 1;
                const float shift = SampleShift / half;
                float slope = 0.0f;
                for (float sx : {-shift, shift})
                    for (float sy : {-shift, shift})
                        slope = std::max(
                            slope,
                            std::fabs(reference::SpriteProfile(dx / half + sx, dy / half + sy, v) - f));
                for (int ch = 0; ch < 3; ++ch) {
                    const float want = v.vCol[ch] * f;
                    const float tolerance = v.vCol[ch] * slope + PixelRel * want + PixelFloor * peak;
                    EXPECT_NEAR(a[ch], want, tolerance) << at << " channel " << ch;
                    EXPECT_NEAR(r[ch], want, tolerance) << at << " channel " << ch;
                }
                EXPECT_EQ(r[3], 0.0f) << at << " alpha";
            }
        }
        return n;
    }

    testsupport::SpriteRig rig;
    testsupport::Target target;
};

// Square world frame on a 64x64 target; centres on multiples of 1/256 pixel,
// the rasteriser's sub-pixel grid, so snapping moves nothing.
SpriteUniforms Square() {
    SpriteUniforms u;
    u.Aspect = 1.0f;
    u.YS = 1.0f;
    u.HalfH = Size / 2;
    u.Gain = 2.0f;
    u.Colour = {1.0f, 0.8f, 0.6f};
    return u;
}

constexpr float X(float xw) {
    return xw * 2.0f / Size - 1.0f;
}

TEST_F(SpriteFragmentTest, RoundFlakeIsACoreInsideTheSquare) {
    Case c{"round", Square(), Flake(X(31.375f), X(32.625f), 0.0f, -0.2f, fixtures::MidSeed)};
    c.u.DepthK = 0.0f;
    c.u.SizePx = 20.0f; // 16 pixels
    const Counts n = Check(c);
    EXPECT_GT(n.core, 150);
    EXPECT_GT(n.discarded, 30); // the corners
    EXPECT_EQ(n.outside, 0);
    EXPECT_LT(n.skipped, 12);
}

TEST_F(SpriteFragmentTest, StreakLiesAlongTheMotion) {
    Case c{"streak", Square(), Flake(X(30.125f), X(33.375f), 1.2f, 1.6f, fixtures::MidSeed)};
    c.u.DepthK = 0.0f;
    c.u.SizeSpd = 0.3f; // k 4.6 at speed 2
    c.u.SizePx = 5.0f;  // 4 pixels wide, 18.4 long
    SpriteVertex v;
    const Counts n = Check(c, &v);
    EXPECT_NEAR(v.vK, 4.6f, 1e-5f);
    EXPECT_GT(n.core, 40);
    EXPECT_GT(n.discarded, 150);
    // Along the motion the core reaches far out, across it barely at all.
    const std::vector<float> pixels = testsupport::ReadTarget(target);
    auto lit = [&](float qx, float qy) {
        const float half = v.pointSize * 0.5f;
        const int x = static_cast<int>(30.125f + qx * half);
        const int y = static_cast<int>(33.375f + qy * half);
        return pixels[(y * Size + x) * 4] > 0.0f;
    };
    EXPECT_TRUE(lit(0.7f * 0.6f, 0.7f * 0.8f));
    EXPECT_TRUE(lit(-0.7f * 0.6f, -0.7f * 0.8f));
    EXPECT_FALSE(lit(-0.7f * 0.8f, 0.7f * 0.6f));
    EXPECT_FALSE(lit(0.7f * 0.8f, -0.7f * 0.6f));
}

// Near layers blend toward the out-of-focus disc: fully for the nearest at
// DepthK 1.7, partly for a middle layer at DepthK 1.
TEST_F(SpriteFragmentTest, NearFlakesBlendTowardTheDisc) {
    struct DiscCase {
        const char* name;
        float seed, depthK, sizePx, xw, yw;
        float discMin, discMax;
        int coreMin;
    };
    const DiscCase cases[] = {{"full disc", fixtures::NearSeed, 1.7f, 2.5f, 32.25f, 31.75f, 1.0f, 1.0f, 600},
                              {"half disc", fixtures::MidSeed, 1.0f, 14.0f, 32.75f, 31.25f, 0.2f, 0.6f, 200}};
    for (const DiscCase& d : cases) {
        Case c{d.name, Square(), Flake(X(d.xw), X(d.yw), 0.0f, -0.2f, d.seed)};
        c.u.DepthK = d.depthK;
        c.u.SizePx = d.sizePx;
        SpriteVertex v;
        const Counts n = Check(c, &v);
        EXPECT_GE(v.vDisc, d.discMin) << d.name;
        EXPECT_LE(v.vDisc, d.discMax) << d.name;
        EXPECT_GT(n.core, d.coreMin) << d.name;
    }
}

// A diagonal streak that glints: the star's arms still lie along the screen
// axes, reach the enlarged square's edges, and no fragment of the square is
// discarded.
TEST_F(SpriteFragmentTest, GlintDrawsAStarAlongTheScreenAxes) {
    Case c{"star", Square(), Flake(X(31.625f), X(32.375f), 0.6f, -0.8f, fixtures::GlintSeed)};
    c.u.DepthK = 1.0f;
    c.u.Sparkle = 1.0f;
    c.u.Time = fixtures::GlintPeakTime;
    c.u.SizeSpd = 0.3f;
    c.u.SizePx = 8.0f;
    SpriteVertex v;
    const Counts n = Check(c, &v);
    EXPECT_GT(v.vGl, 0.999f);
    EXPECT_GT(n.outside, 300);
    EXPECT_EQ(n.discarded, 0);
    // Half a pixel in from the square's right edge on the horizontal arm, and
    // well off both arms.
    const std::vector<float> pixels = testsupport::ReadTarget(target);
    const float half = v.pointSize * 0.5f;
    const int armX = static_cast<int>(31.625f + half - 0.5f);
    const int armY = 32;
    const int offX = static_cast<int>(31.625f + half * 0.7f);
    const int offY = static_cast<int>(32.375f + half * 0.7f);
    EXPECT_GT(pixels[(armY * Size + armX) * 4], 0.0f);
    EXPECT_GT(pixels[(armY * Size + armX) * 4], 100.0f * pixels[(offY * Size + offX) * 4]);
}

// The star starts above a glint of 0.001, not at any glint: just below, the
// square's corners outside the round core are discarded; just above, the
// faint star keeps every fragment of the square.
TEST_F(SpriteFragmentTest, StarNeedsAGlintAboveAThousandth) {
    struct FaintCase {
        const char* name;
        float sparkle;
        bool star;
    };
    const FaintCase cases[] = {{"below", 0.0008f, false}, {"above", 0.0012f, true}};
    for (const FaintCase& f : cases) {
        Case c{f.name, Square(), Flake(X(31.375f), X(32.625f), 0.0f, -0.2f, fixtures::GlintSeed)};
        c.u.DepthK = 1.0f;
        c.u.Sparkle = f.sparkle;
        c.u.Time = fixtures::GlintPeakTime;
        c.u.SizePx = 34.0f; // about 15.6 pixels, round
        SpriteVertex v;
        const Counts n = Check(c, &v);
        EXPECT_EQ(v.vK, 1.0f) << f.name;
        EXPECT_EQ(v.vGl > 0.001f, f.star) << f.name << " vGl " << v.vGl;
        EXPECT_GT(v.vGl, 0.0005f) << f.name;
        EXPECT_GT(n.core, 150) << f.name;
        if (f.star) {
            EXPECT_EQ(n.discarded, 0) << f.name;
            EXPECT_GT(n.outside, 30) << f.name;
        } else {
            EXPECT_GT(n.discarded, 30) << f.name;
            EXPECT_EQ(n.outside, 0) << f.name;
        }
    }
}

} // namespace
