// The GLX context as a windowed host would have it: 4.1 core, GLEW through its
// ordinary GLX path, and the same pixels as the EGL context for the same GL.
// Runs under xvfb-run; the process's EGL context is released while GLX is current.
#include "DrivenModule.h"
#include "GlxSwitch.h"

#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"

#include <GL/glew.h>

#include <cmath>

namespace {

class GlxContextTest : public hardening::GlxTest {};

TEST_F(GlxContextTest, IsOpenGL41CoreWithDebugOutput) {
    ASSERT_TRUE(UseGlx());
    GLint major = 0, minor = 0, mask = 0, flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 1);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    // glewInit answered GLEW_OK in Create; the window-system half is there too.
    EXPECT_TRUE(GLXEW_VERSION_1_3);
}

TEST_F(GlxContextTest, ContextsSwitchBackAndForth) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(UseGlx());
        EXPECT_NE(glXGetCurrentContext(), nullptr);
        ASSERT_TRUE(UseEgl());
        EXPECT_EQ(glXGetCurrentContext(), nullptr);
        EXPECT_NE(glGetString(GL_VERSION), nullptr);
    }
}

// The same offline frames (a driven clock at exactly 60 Hz) from a fresh
// instance in whichever context is current: Blizzard at full amount with the
// credit tag, read back as half floats.
std::vector<float> RenderFrames(const hardening::DrivenModule& driven, int frames) {
    const host::Plugin& plugin = driven.Plugin();
    host::Framebuffer target;
    std::string error;
    EXPECT_TRUE(target.Create(64, 36, host::PixelFormat::RGBA16F, &error)) << error;
    host::CheckedInstance instance(plugin);
    EXPECT_TRUE(instance.InstantiateGL({0, 0, 64, 36}));
    EXPECT_TRUE(plugin.SetParameter(instance.Id(), 0, 2.0f));
    EXPECT_TRUE(plugin.SetParameter(instance.Id(), 1, 1.0f));
    EXPECT_TRUE(plugin.SetParameter(instance.Id(), 11, 1.0f));
    for (int frame = 0; frame < frames; ++frame) {
        const_cast<hardening::DrivenModule&>(driven).Advance(16'666'667);
        EXPECT_TRUE(instance.ProcessOpenGL(target)) << "frame " << frame;
    }
    std::vector<float> pixels = target.ReadFloat();
    EXPECT_TRUE(instance.DeinstantiateGL());
    for (const std::string& p : instance.TakeProblems())
        ADD_FAILURE() << p;
    target.Release();
    return pixels;
}

// The frames of a fresh instance under EGL (core) and under GLX, which
// run the same driver (llvmpipe): any difference is one in what the plug-in
// was given.
void ExpectSameFrames(hardening::GlxTest& test) {
    std::string error;
    std::unique_ptr<hardening::DrivenModule> driven = hardening::DrivenModule::Load(&error);
    ASSERT_TRUE(driven) << error;
    ASSERT_TRUE(driven->Plugin().Initialise());

    ASSERT_TRUE(test.UseEgl());
    const std::vector<float> egl = RenderFrames(*driven, 20);
    ASSERT_TRUE(test.UseGlx());
    const std::vector<float> glx = RenderFrames(*driven, 20);
    ASSERT_TRUE(test.UseEgl());
    ASSERT_TRUE(driven->Plugin().Deinitialise());

    ASSERT_EQ(egl.size(), glx.size());
    size_t lit = 0, differing = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < egl.size(); ++i) {
        if (egl[i] != 0.0f && i % 4 != 3)
            ++lit;
        if (egl[i] != glx[i]) {
            ++differing;
            largest = std::max(largest, std::fabs(egl[i] - glx[i]));
        }
    }
    EXPECT_EQ(differing, 0u) << "largest difference " << largest;
    // Snow and the credit tag must be there, or the comparison says nothing.
    EXPECT_GT(lit, 20u);
}

TEST_F(GlxContextTest, PlugInDrawsTheSameFramesAsUnderEgl) {
    ExpectSameFrames(*this);
}

// What a Windows host often has, here through GLX: the compatibility profile,
// where point sprites are a switch of their own.
class GlxCompatibilityTest : public hardening::GlxTest {
  protected:
    host::ContextProfile Profile() const override { return host::ContextProfile::Compatibility; }
};

TEST_F(GlxCompatibilityTest, IsACompatibilityContext) {
    ASSERT_TRUE(UseGlx());
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
}

TEST_F(GlxCompatibilityTest, PlugInDrawsTheCoreFrames) {
    ExpectSameFrames(*this);
}

} // namespace
