// The whole plug-in as a host sees it: the built module loaded through the host
// library, frames drawn into a host framebuffer in a real context, pixels read
// back. Every call is followed by the default-state and GL error checks.
#include "host/CheckedInstance.h"
#include "host/Description.h"
#include "host/GlDebug.h"
#include "support/ModuleTest.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned Look = 0, Amount = 1, Background = 10, Credit = 11;

class HostFrameTest : public testsupport::ModuleTest {
  protected:
    void TearDown() override {
        target.Release();
        ModuleTest::TearDown();
    }

    // A frame target of the given size, cleared to a colour no frame writes.
    host::Framebuffer& Target(int w, int h) {
        std::string error;
        target.Release();
        EXPECT_TRUE(target.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
        target.Clear(0.25f, 0.5f, 0.75f, 0.125f);
        return target;
    }

    void ExpectClean(host::CheckedInstance& instance) {
        for (const std::string& p : instance.TakeProblems())
            ADD_FAILURE() << p;
    }

    host::Framebuffer target;
};

struct PixelStats {
    int lit = 0;    // alpha above zero
    int opaque = 0; // alpha exactly 1
    int unpremultiplied = 0;
    float maxAlpha = 0;
};

PixelStats Measure(const std::vector<float>& px, int w, int x0, int y0, int x1, int y1) {
    PixelStats s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float* p = &px[4 * (static_cast<size_t>(y) * w + x)];
            if (p[3] > 0)
                ++s.lit;
            if (p[3] == 1.0f)
                ++s.opaque;
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3] || p[3] > 1.0f)
                ++s.unpremultiplied;
            s.maxAlpha = std::max(s.maxAlpha, p[3]);
        }
    return s;
}

TEST_F(HostFrameTest, EveryLookDrawsPremultipliedSnow) {
    const int w = 192, h = 108;
    for (int look = 0; look < 5; ++look) {
        SCOPED_TRACE("look " + std::to_string(look));
        host::CheckedInstance instance(*plugin);
        ASSERT_TRUE(instance.InstantiateGL({0, 0, w, h}));
        ASSERT_TRUE(plugin->SetParameter(instance.Id(), Look, static_cast<float>(look)));
        ASSERT_TRUE(plugin->SetParameter(instance.Id(), Amount, 1.0f));
        Target(w, h);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(instance.ProcessOpenGL(target));
        const PixelStats s = Measure(target.ReadFloat(), w, 0, 0, w, h);
        // The first step fills the whole picture, so snow shows at once.
        EXPECT_GT(s.lit, w * h / 200);
        EXPECT_GT(s.maxAlpha, 0.3f);
        EXPECT_EQ(s.unpremultiplied, 0);
        EXPECT_TRUE(instance.DeinstantiateGL());
        ExpectClean(instance);
    }
}

TEST_F(HostFrameTest, BlackBackgroundIsOpaqueEverywhere) {
    const int w = 128, h = 72;
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, w, h}));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), Background, 1.0f));
    Target(w, h);
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    const PixelStats s = Measure(target.ReadFloat(), w, 0, 0, w, h);
    EXPECT_EQ(s.opaque, w * h);
    EXPECT_EQ(s.unpremultiplied, 0);
    EXPECT_TRUE(instance.DeinstantiateGL());
    ExpectClean(instance);
}

// A host framebuffer other than 0 with the viewport inset: the frame fills its
// viewport and nothing outside it; the credit plate sits in the viewport's own
// bottom-right corner.
TEST_F(HostFrameTest, DrawsOnlyIntoTheHostViewport) {
    const int fw = 200, fh = 120;
    const FFGLViewportStruct vp{24, 16, 160, 90};
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL(vp));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), Credit, 1.0f));
    Target(fw, fh);
    ASSERT_NE(target.Name(), 0u);
    target.Bind();
    glViewport(vp.x, vp.y, vp.width, vp.height);
    ASSERT_TRUE(plugin->ProcessOpenGL(instance.Id(), target.Name()));
    GLint bound = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<unsigned>(bound), target.Name());
    EXPECT_EQ(viewport[0], 24);
    EXPECT_EQ(viewport[1], 16);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 90);

    const std::vector<float> px = target.ReadFloat();
    int outsideChanged = 0;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            const bool inside = x >= 24 && x < 184 && y >= 16 && y < 106;
            const float* p = &px[4 * (static_cast<size_t>(y) * fw + x)];
            if (!inside && (p[0] != 0.25f || p[1] != 0.5f || p[2] != 0.75f || p[3] != 0.125f))
                ++outsideChanged;
        }
    EXPECT_EQ(outsideChanged, 0);
    // Below 720 lines: scale 1, margin 2, an 87 x 11 opaque plate 2 pixels in
    // from the viewport's right and bottom edges (rows count up from the bottom).
    const int plateRight = 24 + 160 - 2, plateBottom = 16 + 2;
    const PixelStats plate = Measure(px, fw, plateRight - 87, plateBottom, plateRight, plateBottom + 11);
    EXPECT_EQ(plate.opaque, 87 * 11);
    const PixelStats beside =
        Measure(px, fw, plateRight - 87 - 1, plateBottom, plateRight - 87, plateBottom + 11);
    EXPECT_LT(beside.opaque, 11);
    EXPECT_TRUE(instance.DeinstantiateGL());
    ExpectClean(instance);
}

TEST_F(HostFrameTest, InstancesInOneContextDrawTheirOwnSnow) {
    const int w = 96, h = 54;
    host::CheckedInstance a(*plugin), b(*plugin);
    ASSERT_TRUE(a.InstantiateGL({0, 0, w, h}));
    ASSERT_TRUE(b.InstantiateGL({0, 0, w, h}));
    ASSERT_TRUE(plugin->SetParameter(a.Id(), Amount, 1.0f));
    ASSERT_TRUE(plugin->SetParameter(b.Id(), Amount, 0.0f));
    host::Framebuffer other;
    std::string error;
    ASSERT_TRUE(other.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
    Target(w, h);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(a.ProcessOpenGL(target));
        ASSERT_TRUE(b.ProcessOpenGL(other));
    }
    EXPECT_GT(Measure(target.ReadFloat(), w, 0, 0, w, h).lit, 0);
    // Amount 0 draws no flake at all: the other instance's snow does not leak in.
    EXPECT_EQ(Measure(other.ReadFloat(), w, 0, 0, w, h).lit, 0);
    other.Release();
    EXPECT_TRUE(a.DeinstantiateGL());
    EXPECT_TRUE(b.DeinstantiateGL());
    ExpectClean(a);
    ExpectClean(b);
}

TEST_F(HostFrameTest, InstancesInTwoContexts) {
    const int w = 96, h = 54;
    host::CheckedInstance first(*plugin);
    ASSERT_TRUE(first.InstantiateGL({0, 0, w, h}));
    Target(w, h);
    ASSERT_TRUE(first.ProcessOpenGL(target));
    const std::vector<float> inFirst = target.ReadFloat();

    std::string error;
    auto second = host::HeadlessContext::Create(&error);
    ASSERT_TRUE(second) << error;
    host::EnableGlDebug();
    host::Framebuffer secondTarget;
    ASSERT_TRUE(secondTarget.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
    host::CheckedInstance other(*plugin);
    ASSERT_TRUE(other.InstantiateGL({0, 0, w, h}));
    ASSERT_TRUE(other.ProcessOpenGL(secondTarget));
    // Both start from the same zero state with the same step number, so the
    // same picture proves the second context's objects are complete.
    EXPECT_EQ(secondTarget.ReadFloat(), inFirst);
    EXPECT_TRUE(other.DeinstantiateGL());
    secondTarget.Release();
    ExpectClean(other);
    second.reset();

    testsupport::Context();
    ASSERT_TRUE(first.ProcessOpenGL(target));
    EXPECT_TRUE(first.DeinstantiateGL());
    ExpectClean(first);
}

} // namespace
