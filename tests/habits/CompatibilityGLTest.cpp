// A compatibility-profile context, as many Windows hosts make (and as any
// host gets that asks for no version), must show the frames of a core one:
// the driven module renders the same frames in both, compared byte by byte.
#include "HabitFrames.h"

#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "support/GlTest.h"

#include <GL/glew.h>

namespace {

class CompatibilityTest : public testsupport::GlTest {};

// The frames of the module in a fresh compatibility context, under a habit.
habits::Frames RenderCompatible(hardening::DrivenModule& driven, const habits::Habit& habit = {}) {
    std::string error;
    auto compat = host::HeadlessContext::Create(&error, host::ContextProfile::Compatibility);
    if (!compat) {
        ADD_FAILURE() << error;
        return {};
    }
    host::EnableGlDebug();
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
    habits::Frames frames = habits::Render(driven, habit);
    // Point sprites are ours to switch on and off again.
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    for (const std::string& e : host::TakeGlErrors())
        ADD_FAILURE() << "GL error in the compatibility context: " << e;
    compat.reset();
    testsupport::Context();
    for (const std::string& p : frames.problems)
        ADD_FAILURE() << "compatibility: " << p;
    return frames;
}

TEST_F(CompatibilityTest, FramesMatchTheCoreProfile) {
    std::string error;
    std::unique_ptr<hardening::DrivenModule> driven = hardening::DrivenModule::Load(&error);
    ASSERT_TRUE(driven) << error;
    ASSERT_TRUE(driven->Plugin().Initialise());
    const habits::Frames core = habits::Render(*driven);
    const habits::Frames compatible = RenderCompatible(*driven);
    ASSERT_TRUE(driven->Plugin().Deinitialise());
    for (const std::string& p : core.problems)
        ADD_FAILURE() << "core: " << p;
    // Snow and the tag, or the comparison says nothing.
    EXPECT_GT(core.lit, 500u);
    const habits::Difference d = habits::Compare(core.last, compatible.last);
    EXPECT_LE(d.largest, 1) << d.bytes << " of " << core.last.size() << " bytes differ";
}

// Only a compatibility context can clamp fragment colours; a host that
// switched clamping on would clamp the float targets of our passes too.
TEST_F(CompatibilityTest, ClampedFragmentColoursLeftOn) {
    std::string error;
    std::unique_ptr<hardening::DrivenModule> driven = hardening::DrivenModule::Load(&error);
    ASSERT_TRUE(driven) << error;
    ASSERT_TRUE(driven->Plugin().Initialise());
    const habits::Frames plain = RenderCompatible(*driven);
    habits::Habit clamped;
    clamped.before = [] { glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_TRUE); };
    clamped.after = [](const char* call, std::vector<std::string>& problems) {
        GLint clamp = 0;
        glGetIntegerv(GL_CLAMP_FRAGMENT_COLOR, &clamp);
        if (clamp != GL_TRUE)
            problems.push_back(std::string("fragment clamping not as found after ") + call);
    };
    clamped.reset = [] { glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY); };
    const habits::Frames left = RenderCompatible(*driven, clamped);
    ASSERT_TRUE(driven->Plugin().Deinitialise());
    EXPECT_GT(plain.lit, 500u);
    const habits::Difference d = habits::Compare(plain.last, left.last);
    EXPECT_LE(d.largest, 1) << d.bytes << " of " << plain.last.size() << " bytes differ";
}

} // namespace
