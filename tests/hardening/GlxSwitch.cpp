// Switching rules: glvnd lets one window-system API own the thread's current
// context, so the other is released before a switch.
#include "GlxSwitch.h"

#include "host/GlDebug.h"
#include "host/HeadlessContext.h"

namespace hardening {

void GlxTest::SetUp() {
    GlTest::SetUp();
    host::HeadlessContext::ReleaseCurrent();
    std::string error;
    glx = host::GlxContext::Create(&error, Profile());
    if (glx)
        host::EnableGlDebug();
    host::GlxContext::ReleaseCurrent();
    testsupport::Context().MakeCurrent();
    ASSERT_TRUE(glx) << error;
}

void GlxTest::TearDown() {
    UseEgl();
    glx.reset();
    GlTest::TearDown();
}

bool GlxTest::UseGlx() {
    host::HeadlessContext::ReleaseCurrent();
    const bool made = glx && glx->MakeCurrent();
    EXPECT_TRUE(made) << "glXMakeCurrent failed";
    return made;
}

bool GlxTest::UseEgl() {
    host::GlxContext::ReleaseCurrent();
    const bool made = testsupport::Context().MakeCurrent();
    EXPECT_TRUE(made) << "eglMakeCurrent failed";
    return made;
}

} // namespace hardening
