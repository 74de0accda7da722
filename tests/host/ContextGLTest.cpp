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

} // namespace
