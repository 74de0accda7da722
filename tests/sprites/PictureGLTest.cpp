// Renders a few hundred fixture flakes of each look the way a step and a frame
// do (sprites into a half-float target, mips, composite) and writes a PNG per
// look to the build tree's pictures folder for a person to judge. Each picture
// is a 640x360 window onto a 1920x1080 frame: the looks' 1080p uniforms at
// full pixel size, at a fraction of the rendering cost.
#include "engine/FrameSettings.h"
#include "host/Png.h"
#include "reference/Sprite.h"
#include "shaders/CreditGlyphs.h"
#include "support/CompositeRig.h"
#include "support/GlTest.h"
#include "support/SpriteRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 360;
constexpr int Flakes = 400;

struct Look {
    const char* file;
    float look;
};
const Look Looks[] = {
    {"gentle-dora", 0}, {"heavy-dora", 1}, {"blizzard", 2}, {"bokeh-flakes", 3}, {"sparkle-dora", 4}};

// Flakes spread over the view at full fade, falling; Blizzard's blow sideways
// at about its gust wind.
std::vector<reference::FlakeTexels> Fixture(const engine::FrameSettings& s, unsigned salt) {
    unsigned h = 2654435761u * (salt + 1);
    auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<float>(h >> 8) / 16777216.0f;
    };
    std::vector<reference::FlakeTexels> flakes;
    for (int i = 0; i < Flakes; ++i) {
        reference::FlakeTexels f;
        const float life = 8.64f * (0.45f + 0.55f * next());
        f.s0 = {(next() * 2.0f - 1.0f) * s.Aspect, (next() * 2.0f - 1.0f) * s.YS,
                life * (0.1f + 0.4f * next()), life};
        const float fall = 0.08f + 0.3f * next();
        const float side = s.lookIndex == 2 ? 0.9f + 1.6f * next() : 0.05f * (next() - 0.5f);
        f.s1 = {side, -fall, static_cast<float>(h >> 8) / 16777216.0f, 0.0f};
        flakes.push_back(f);
    }
    return flakes;
}

// Glints are brief; show the moment within the first minute when the most
// flakes glint (for looks without sparkle any moment will do).
float GlintiestTime(reference::SpriteUniforms u, const std::vector<reference::FlakeTexels>& flakes) {
    float best = 7.3f;
    int most = 0;
    for (int step = 0; step < 1200; ++step) {
        u.Time = step * 0.05f;
        int glinting = 0;
        for (const auto& f : flakes)
            glinting += reference::SpriteVertexStage(u, f).vGl > 0.5f;
        if (glinting > most) {
            most = glinting;
            best = u.Time;
        }
    }
    return best;
}

class PictureTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string log;
        ASSERT_TRUE(sprites.Init(&log)) << log;
        ASSERT_TRUE(composite.Init(&log)) << log;
        acc = testsupport::MakeTarget(Width, Height, GL_RGBA16F);
        out = testsupport::MakeTarget(Width, Height, GL_RGBA32F);
    }
    void TearDown() override {
        testsupport::ReleaseTarget(acc);
        testsupport::ReleaseTarget(out);
        composite.Release();
        sprites.Release();
        GlTest::TearDown();
    }
    testsupport::SpriteRig sprites;
    testsupport::CompositeRig composite;
    testsupport::Target acc, out;
};

TEST_F(PictureTest, EachLookRendersToAPicture) {
    for (const Look& look : Looks) {
        SCOPED_TRACE(look.file);
        // The defaults (every slider at its middle, white flakes), on black with the tag.
        float params[engine::ParamCount];
        engine::SetDefaults(params);
        params[engine::ParamLook] = look.look;
        params[engine::ParamBackground] = 1.0f;
        params[engine::ParamCredit] = 1.0f;
        engine::FrameSettings s = engine::ComputeFrameSettings(params, {0, 0, 1920, 1080});
        // The window's own world frame and texel grid; pixels per world unit stay 1080p's.
        s.Aspect = 0.5f * Width / s.HalfH;
        s.YS = 0.5f * Height / s.HalfH;
        s.Texel[0] = 1.0f / Width;
        s.Texel[1] = 1.0f / Height;
        s.Res[0] = Width;
        s.Res[1] = Height;

        reference::SpriteUniforms u;
        u.Aspect = s.Aspect;
        u.YS = s.YS;
        u.DepthK = s.DepthK;
        u.SizePx = s.SizePx;
        u.SizeSpd = s.SizeSpd;
        u.Gain = s.Gain;
        u.Sparkle = s.Sparkle;
        const std::vector<reference::FlakeTexels> flakes = Fixture(s, static_cast<unsigned>(look.look));
        u.Time = GlintiestTime(u, flakes);
        u.MaxPt = 64.0f;
        u.HalfH = s.HalfH;
        u.Colour = {s.Colour[0], s.Colour[1], s.Colour[2]};
        sprites.SetFlakes(flakes);
        sprites.SetUniforms(u);
        sprites.Draw(acc, 0, Flakes);
        const std::vector<float> light = testsupport::ReadTarget(acc);
        testsupport::CompositeRig::BuildMips(acc.texture);

        reference::CompositeUniforms c;
        c.Texel = {s.Texel[0], s.Texel[1]};
        c.Glow = s.Glow;
        c.Black = s.Black;
        c.Px = s.Px;
        c.Credit = s.Credit;
        shaders::PackCreditWords(shaders::CreditText, c.CRB.data());
        c.Res = {s.Res[0], s.Res[1]};
        c.Org = {s.Org[0], s.Org[1]};
        const float clear[4] = {0, 0, 0, 0};
        const std::vector<float> image = composite.Draw(acc.texture, c, out, clear);

        float lightSum = 0.0f, alphaSum = 0.0f;
        for (size_t i = 0; i < light.size(); i += 4) {
            lightSum += light[i];
            alphaSum += std::fabs(light[i + 3]);
        }
        EXPECT_GT(lightSum, 1.0f);
        EXPECT_EQ(alphaSum, 0.0f);

        host::Image picture;
        picture.width = Width;
        picture.height = Height;
        picture.channels = 4;
        std::vector<std::uint8_t>& rgba = picture.pixels;
        rgba.resize(static_cast<size_t>(Width) * Height * 4);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const float* p = &image[(static_cast<size_t>(Height - 1 - y) * Width + x) * 4];
                std::uint8_t* q = &rgba[(static_cast<size_t>(y) * Width + x) * 4];
                for (int ch = 0; ch < 4; ++ch)
                    q[ch] = static_cast<std::uint8_t>(std::lround(std::clamp(p[ch], 0.0f, 1.0f) * 255.0f));
            }
        }
        std::error_code ignored;
        std::filesystem::create_directories(ZEL_PICTURE_DIR, ignored);
        const std::string path = std::string(ZEL_PICTURE_DIR) + "/sprites-" + look.file + ".png";
        std::string error;
        EXPECT_TRUE(host::WritePng(path, picture, &error)) << path << ": " << error;
    }
}

} // namespace
