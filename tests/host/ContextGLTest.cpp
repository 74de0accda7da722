#include "host/GlDebug.h"
#include "support/GlTest.h"

#include <GL/glew.h>

#include <cstring>

namespace {

class ContextTest : public testsupport::GlTest {};

TEST_F(ContextTest, ReportsOpenGL41Core) {
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 1);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
}

// What a host gets on Windows when it asks for no version: the same 4.1, with
// the fixed-function state beside it.
TEST_F(ContextTest, MakesCompatibilityContextsOnRequest) {
    std::string error;
    auto compat = host::HeadlessContext::Create(&error, host::ContextProfile::Compatibility);
    ASSERT_TRUE(compat) << error;
    GLint major = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_EQ(major, 4);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
    EXPECT_FALSE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    // A compatibility-only enum: an error in a core context.
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    compat.reset();
    testsupport::Context();
}

} // namespace
