// Composite program through a full-screen quad into float targets: the light,
// glow and tone map against the reference on GPU-built mip chains, and the
// credit plate's placement and glyphs at several viewports.
#include "reference/Composite.h"
#include "shaders/CreditGlyphs.h"
#include "support/CompositeRig.h"
#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using reference::CompositeUniforms;
using testsupport::Target;

constexpr float Clear[4] = {-1.0f, -1.0f, -1.0f, -1.0f};

// Composite tolerance: 2e-5 absolute on outputs in [0, 1]. The taps read
// half-float texels exactly and the reference filters the same levels; what
// remains is llvmpipe's filter weights and lod fraction in float (~1e-6 of
// the light), its cos/sin/exp/log2 approximations (~1e-7 relative) and the
// uv interpolation across the quad, all scaled by the tone map's slope of at
// most 1.15.
constexpr float CompositeTolerance = 2e-5f;

// A 64 x 48 light field: soft blobs from faint to far over 1, coloured, one
// at an edge so the glow taps clamp, and a lone hot pixel.
std::vector<float> FixtureLight(int w, int h) {
    struct Blob {
        float x, y, radius, r, g, b;
    };
    const Blob blobs[] = {{10.3f, 12.7f, 1.2f, 0.9f, 0.9f, 1.0f},
                          {30.0f, 20.0f, 3.5f, 6.0f, 5.0f, 4.0f},
                          {50.5f, 40.2f, 2.0f, 0.05f, 0.2f, 0.6f},
                          {0.5f, 30.0f, 2.5f, 2.0f, 0.0f, 0.5f},
                          {58.0f, 5.0f, 6.0f, 0.3f, 0.3f, 0.3f}};
    std::vector<float> rgba(static_cast<size_t>(w) * h * 4, 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            for (const Blob& b : blobs) {
                const float dx = x + 0.5f - b.x, dy = y + 0.5f - b.y;
                const float e = std::exp(-(dx * dx + dy * dy) / (b.radius * b.radius));
                p[0] += b.r * e;
                p[1] += b.g * e;
                p[2] += b.b * e;
            }
        }
    }
    float* hot = &rgba[(static_cast<size_t>(24) * w + 40) * 4];
    hot[0] = hot[1] = hot[2] = 40.0f;
    return rgba;
}

CompositeUniforms Uniforms(int w, int h) {
    CompositeUniforms u;
    u.Texel = {1.0f / w, 1.0f / h};
    u.Res = {w, h};
    u.Glow = 0.5f;
    shaders::PackCreditWords(shaders::CreditText, u.CRB.data());
    return u;
}

class CompositeTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string log;
        ASSERT_TRUE(rig.Init(&log)) << log;
    }
    void TearDown() override {
        for (GLuint t : textures)
            glDeleteTextures(1, &t);
        for (Target& t : targets)
            testsupport::ReleaseTarget(t);
        rig.Release();
        GlTest::TearDown();
    }

    GLuint Acc(int w, int h, const float* rgba) {
        textures.push_back(rig.MakeAccumulation(w, h, rgba));
        return textures.back();
    }
    const Target& NewTarget(int w, int h) {
        targets.push_back(testsupport::MakeTarget(w, h, GL_RGBA32F));
        return targets.back();
    }

    // Draws and compares every pixel of the viewport with the reference over
    // the chain read back from acc; pixels outside the viewport keep Clear.
    std::vector<float> DrawAndCompare(GLuint acc, const CompositeUniforms& u, const Target& target,
                                      float* maxError = nullptr) {
        const std::vector<float> out = rig.Draw(acc, u, target, Clear);
        const reference::MipChain mips = testsupport::CompositeRig::ReadMips(acc);
        float worst = 0.0f;
        int mismatches = 0;
        for (int y = 0; y < target.height; ++y) {
            for (int x = 0; x < target.width; ++x) {
                const float* p = &out[(static_cast<size_t>(y) * target.width + x) * 4];
                const bool inside =
                    x >= u.Org[0] && x < u.Org[0] + u.Res[0] && y >= u.Org[1] && y < u.Org[1] + u.Res[1];
                if (!inside) {
                    for (int c = 0; c < 4; ++c)
                        if (p[c] != Clear[c] && mismatches++ < 10)
                            ADD_FAILURE() << "outside the viewport at (" << x << ", " << y << ")";
                    continue;
                }
                const std::array<float, 2> uv = {(x - u.Org[0] + 0.5f) / u.Res[0],
                                                 (y - u.Org[1] + 0.5f) / u.Res[1]};
                const auto want = reference::CompositePixel(mips, u, x, y, uv);
                for (int c = 0; c < 4; ++c) {
                    const float error = std::fabs(p[c] - want[c]);
                    worst = std::max(worst, error);
                    if (error > CompositeTolerance && mismatches++ < 10)
                        ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c << ": " << p[c] << " vs "
                                      << want[c];
                }
            }
        }
        if (maxError)
            *maxError = worst;
        return out;
    }

    testsupport::CompositeRig rig;
    std::vector<GLuint> textures;
    std::vector<Target> targets;
};

TEST_F(CompositeTest, EmptyTargetIsTransparentOrBlack) {
    struct Case {
        float black;
        float alpha;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.50001f, 1.0f}, {1.0f, 1.0f}};
    const GLuint acc = Acc(32, 24, nullptr);
    const Target& target = NewTarget(32, 24);
    for (const Case& c : cases) {
        CompositeUniforms u = Uniforms(32, 24);
        u.Black = c.black;
        const std::vector<float> out = rig.Draw(acc, u, target, Clear);
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(out[i + 0], 0.0f) << "Black " << c.black;
            ASSERT_EQ(out[i + 1], 0.0f) << "Black " << c.black;
            ASSERT_EQ(out[i + 2], 0.0f) << "Black " << c.black;
            ASSERT_EQ(out[i + 3], c.alpha) << "Black " << c.black;
        }
    }
}

// Pixel scales around 1 and at the two thresholds where a ring drops to the
// base level, in both background modes; the output is premultiplied throughout.
TEST_F(CompositeTest, FixtureMatchesReferenceAndIsPremultiplied) {
    struct Case {
        float px, glow, black;
    };
    const Case cases[] = {{1.0f, 0.5f, 0.0f},
                          {2.0f / 3.0f, 0.4f, 1.0f},
                          {2.5f, 0.6f, 0.0f},
                          {0.2f, 0.45f, 0.0f},
                          {1.0f / 13.0f, 0.35f, 1.0f}};
    const int w = 64, h = 48;
    const std::vector<float> light = FixtureLight(w, h);
    const GLuint acc = Acc(w, h, light.data());
    const Target& target = NewTarget(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE("Px " + std::to_string(c.px) + " Black " + std::to_string(c.black));
        CompositeUniforms u = Uniforms(w, h);
        u.Px = c.px;
        u.Glow = c.glow;
        u.Black = c.black;
        float worst = 0.0f;
        const std::vector<float> out = DrawAndCompare(acc, u, target, &worst);
        RecordProperty("max_error_px_" + std::to_string(c.px), std::to_string(worst));
        float brightest = 0.0f;
        for (size_t i = 0; i < out.size(); i += 4) {
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_LE(out[i + ch], out[i + 3]) << "not premultiplied at pixel " << i / 4;
                ASSERT_GE(out[i + ch], 0.0f);
            }
            brightest = std::max(brightest, out[i]);
        }
        // The hot cores go white.
        EXPECT_GT(brightest, 0.99f);
    }
}

// Levels above the base poisoned after the chain is built: a ring at level 0
// cannot see them.
TEST_F(CompositeTest, SmallPixelScalesReadTheBaseLevel) {
    const int w = 64, h = 48;
    const std::vector<float> light = FixtureLight(w, h);
    const GLuint clean = Acc(w, h, light.data());
    const GLuint poisoned = Acc(w, h, light.data());
    glBindTexture(GL_TEXTURE_2D, poisoned);
    for (int level = 1, lw = w / 2, lh = h / 2; lw >= 1 || lh >= 1; ++level, lw /= 2, lh /= 2) {
        const int cw = std::max(lw, 1), ch = std::max(lh, 1);
        const std::vector<float> poison(static_cast<size_t>(cw) * ch * 4, 1000.0f);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, cw, ch, GL_RGBA, GL_FLOAT, poison.data());
        if (cw == 1 && ch == 1)
            break;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const Target& target = NewTarget(w, h);

    // Both rings at lod 0: the poison must not show. llvmpipe's log2 is a
    // polynomial good to a few 1e-6, so log2(1) comes out as a lod of that
    // order and blends that share of level 1 in (2e-3 of output seen here);
    // 1e-5 of the poison (0.01) bounds it, while a ring that really read
    // level 1 would be off by about 1.
    for (float px : {1.0f / 13.0f, 0.05f}) {
        CompositeUniforms u = Uniforms(w, h);
        u.Px = px;
        const std::vector<float> a = rig.Draw(clean, u, target, Clear);
        const std::vector<float> b = rig.Draw(poisoned, u, target, Clear);
        float worst = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::fabs(a[i] - b[i]));
        EXPECT_LT(worst, 1e-2f) << "Px " << px;
    }
    // Px 0.2: the inner ring at the base level, the outer one above it, where
    // the reference over the poisoned chain must still agree.
    CompositeUniforms u = Uniforms(w, h);
    u.Px = 0.2f;
    const std::vector<float> cleanOut = rig.Draw(clean, u, target, Clear);
    const std::vector<float> poisonedOut = DrawAndCompare(poisoned, u, target);
    EXPECT_NE(cleanOut, poisonedOut);
}

struct PlateCase {
    int width, height;
    int plateW, plateH, margin;
    int textW, textH, textMargin;
};

// Window-space boxes (x0, y0, x1, y1 inclusive) of the plate and of the inked
// pixels within the viewport.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

class CreditPlateTest : public CompositeTest {
  protected:
    // Draws the tag over an empty target and returns the plate and ink boxes,
    // checking every pixel against the reference on the way.
    void DrawPlate(const CompositeUniforms& u, int targetW, int targetH, Box* plate, Box* ink) {
        const GLuint acc = Acc(64, 36, nullptr);
        const Target& target = NewTarget(targetW, targetH);
        const std::vector<float> out = DrawAndCompare(acc, u, target);
        for (int y = u.Org[1]; y < u.Org[1] + u.Res[1]; ++y) {
            for (int x = u.Org[0]; x < u.Org[0] + u.Res[0]; ++x) {
                const float* p = &out[(static_cast<size_t>(y) * targetW + x) * 4];
                if (p[3] == 1.0f)
                    plate->Add(x, y);
                if (p[0] == 0.75f)
                    ink->Add(x, y);
            }
        }
    }
};

TEST_F(CreditPlateTest, PlateAndTextSitInTheBottomRightCorner) {
    const PlateCase cases[] = {
        {640, 360, 87, 11, 2, 83, 7, 4},    // below 720 lines: scale 1
        {1000, 719, 87, 11, 2, 83, 7, 4},   // just below 720
        {720, 730, 174, 22, 4, 166, 14, 8}, // shorter side 720: scale 2
        {1920, 1080, 261, 33, 6, 249, 21, 12},
    };
    for (const PlateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CompositeUniforms u = Uniforms(c.width, c.height);
        u.Credit = 1;
        Box plate, ink;
        DrawPlate(u, c.width, c.height, &plate, &ink);
        EXPECT_EQ(plate.x1 - plate.x0 + 1, c.plateW);
        EXPECT_EQ(plate.y1 - plate.y0 + 1, c.plateH);
        EXPECT_EQ(c.width - 1 - plate.x1, c.margin);
        EXPECT_EQ(plate.y0, c.margin);
        // K's left column, top and bottom rows and T's right column span the box.
        EXPECT_EQ(ink.x1 - ink.x0 + 1, c.textW);
        EXPECT_EQ(ink.y1 - ink.y0 + 1, c.textH);
        EXPECT_EQ(c.width - 1 - ink.x1, c.textMargin);
        EXPECT_EQ(ink.y0, c.textMargin);
    }
}

// At scale 1 each glyph bit is one pixel: read the credit text back off the
// plate, cell by cell, row 0 at the top.
TEST_F(CreditPlateTest, GlyphsReadBackFromThePlate) {
    const int w = 320, h = 180;
    CompositeUniforms u = Uniforms(w, h);
    u.Credit = 1;
    const GLuint acc = Acc(64, 36, nullptr);
    const Target& target = NewTarget(w, h);
    const std::vector<float> out = rig.Draw(acc, u, target, Clear);
    const int left = w - 4 - 83;
    const int topRow = h - 4 - 7; // rows counted from the top
    for (int ci = 0; ci < shaders::CreditLength; ++ci) {
        const char* glyph = shaders::FindGlyph(static_cast<unsigned char>(shaders::CreditText[ci]));
        ASSERT_NE(glyph, nullptr);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 6; ++col) {
                const int x = left + ci * 6 + col;
                const int y = h - 1 - (topRow + row);
                const float* p = &out[(static_cast<size_t>(y) * w + x) * 4];
                const bool lit = col < 5 && glyph[row * 5 + col] == '1';
                EXPECT_EQ(p[0], lit ? 0.75f : 0.0f) << "cell " << ci << " row " << row << " col " << col;
                EXPECT_EQ(p[3], 1.0f);
            }
        }
    }
}

TEST_F(CreditPlateTest, PlateFollowsAViewportOffTheOrigin) {
    CompositeUniforms u = Uniforms(240, 150);
    u.Credit = 1;
    u.Org = {37, 21};
    Box plate, ink;
    DrawPlate(u, 300, 200, &plate, &ink);
    EXPECT_EQ(plate.x1, 37 + 240 - 1 - 2);
    EXPECT_EQ(plate.x0, 37 + 240 - 2 - 87);
    EXPECT_EQ(plate.y0, 21 + 2);
    EXPECT_EQ(plate.y1, 21 + 2 + 11 - 1);
    EXPECT_EQ(ink.x1, 37 + 240 - 1 - 4);
    EXPECT_EQ(ink.y0, 21 + 4);
}

// A viewport narrower than the plate shows the plate's right part, the last
// characters complete.
TEST_F(CreditPlateTest, NarrowViewportShowsTheLastCharacters) {
    CompositeUniforms u = Uniforms(60, 40);
    u.Credit = 1;
    u.Org = {5, 3};
    Box plate, ink;
    DrawPlate(u, 80, 50, &plate, &ink);
    EXPECT_EQ(plate.x0, 5);
    EXPECT_EQ(plate.x1, 5 + 60 - 1 - 2);
    EXPECT_EQ(ink.x1, 5 + 60 - 1 - 4);
    EXPECT_EQ(plate.y1 - plate.y0 + 1, 11);
}

TEST_F(CompositeTest, OnlyCreditOneDrawsTheTag) {
    const int w = 128, h = 72;
    const std::vector<float> light = FixtureLight(w, h);
    const GLuint acc = Acc(w, h, light.data());
    const Target& target = NewTarget(w, h);
    CompositeUniforms u = Uniforms(w, h);
    const std::vector<float> none = rig.Draw(acc, u, target, Clear);
    u.Credit = 2;
    EXPECT_EQ(rig.Draw(acc, u, target, Clear), none);
    u.Credit = -1;
    EXPECT_EQ(rig.Draw(acc, u, target, Clear), none);
    u.Credit = 1;
    EXPECT_NE(rig.Draw(acc, u, target, Clear), none);
}

// Over bright snow in transparent mode the plate stays opaque black with grey
// ink, hiding the light and glow beneath.
TEST_F(CreditPlateTest, PlateIsOpaqueOverSnowInTransparentMode) {
    const int w = 200, h = 120;
    const std::vector<float> light(static_cast<size_t>(w) * h * 4, 3.0f);
    CompositeUniforms u = Uniforms(w, h);
    u.Credit = 1;
    const GLuint acc = Acc(w, h, light.data());
    const Target& target = NewTarget(w, h);
    const std::vector<float> out = DrawAndCompare(acc, u, target);
    int platePixels = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float* p = &out[(static_cast<size_t>(y) * w + x) * 4];
            int ink = 0;
            if (reference::CreditTagPixel(u, x, y, &ink)) {
                ++platePixels;
                const float grey = ink ? 0.75f : 0.0f;
                EXPECT_EQ(p[0], grey);
                EXPECT_EQ(p[1], grey);
                EXPECT_EQ(p[2], grey);
                EXPECT_EQ(p[3], 1.0f);
            } else {
                EXPECT_GT(p[3], 0.9f);
                EXPECT_LT(p[3], 1.0f);
            }
        }
    }
    EXPECT_EQ(platePixels, 87 * 11);
}

} // namespace
