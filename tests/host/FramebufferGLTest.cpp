// The host framebuffer: a cleared colour reads back in every format, and
// making, clearing and reading it leaves the default state alone.
#include "host/Framebuffer.h"
#include "host/GlState.h"
#include "support/GlTest.h"

#include <GL/glew.h>

namespace {

class HostFramebuffer : public testsupport::GlTest {};

struct FormatCase {
    host::PixelFormat format;
    float tolerance;
    float red; // above 1 only where the format keeps it
};

TEST_F(HostFramebuffer, ClearedColourReadsBack) {
    const FormatCase cases[] = {
        {host::PixelFormat::RGBA8, 1.0f / 255, 1.0f},
        {host::PixelFormat::RGBA16F, 0.0f, 2.5f},
        {host::PixelFormat::RGBA32F, 0.0f, 1e6f},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        host::Framebuffer fb;
        std::string error;
        // Not square, so a swapped width and height shows.
        ASSERT_TRUE(fb.Create(5, 3, c.format, &error)) << error;
        fb.Clear(c.red, 0.5f, 0.25f, 0.75f);
        const std::vector<float> pixels = fb.ReadFloat();
        ASSERT_EQ(pixels.size(), 5u * 3u * 4u);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            EXPECT_NEAR(pixels[i], c.red, c.tolerance);
            EXPECT_NEAR(pixels[i + 1], 0.5f, c.tolerance);
            EXPECT_NEAR(pixels[i + 2], 0.25f, c.tolerance);
            EXPECT_NEAR(pixels[i + 3], 0.75f, c.tolerance);
        }
        const std::vector<std::uint8_t> bytes = fb.ReadBytes();
        ASSERT_EQ(bytes.size(), pixels.size());
        EXPECT_EQ(bytes[0], 255);
        EXPECT_NEAR(bytes[1], 128, 1);
        EXPECT_NEAR(bytes[2], 64, 1);
        EXPECT_NEAR(bytes[3], 191, 1);
        EXPECT_TRUE(host::CheckDefaultGlState(0u).empty());
        fb.Release();
    }
}

TEST_F(HostFramebuffer, StartsClearAndBindSetsTheViewport) {
    host::Framebuffer fb;
    std::string error;
    ASSERT_TRUE(fb.Create(6, 2, host::PixelFormat::RGBA8, &error)) << error;
    for (std::uint8_t b : fb.ReadBytes())
        ASSERT_EQ(b, 0);
    fb.Bind();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 6);
    EXPECT_EQ(viewport[3], 2);
    EXPECT_TRUE(host::CheckDefaultGlState(fb.Name()).empty());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fb.Release();
    fb.Release();
    EXPECT_EQ(fb.Name(), 0u);
    EXPECT_EQ(fb.Texture(), 0u);
}

TEST_F(HostFramebuffer, RefusesAnEmptySize) {
    host::Framebuffer fb;
    std::string error;
    EXPECT_FALSE(fb.Create(0, 4, host::PixelFormat::RGBA8, &error));
    EXPECT_NE(error.find("0 x 4"), std::string::npos) << error;
    EXPECT_EQ(fb.Name(), 0u);
}

} // namespace
