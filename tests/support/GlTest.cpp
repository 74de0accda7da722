/*
 * Makes the process's headless context once and drains the GL error list around each test, so that
 * a test fails only for errors recorded since its own SetUp.
 */
#include "support/GlTest.h"

#include "host/GlDebug.h"
#include "support/EnvDefault.h"

#include <cstdlib>

namespace testsupport {

host::HeadlessContext& Context() {
    // The static initialiser runs once; later calls only make the context current again.
    static std::unique_ptr<host::HeadlessContext> context = [] {
        // Mesa would report 4.5; the plug-in must live within 4.1.
        SetEnvDefault("MESA_GL_VERSION_OVERRIDE", "4.1");
        std::string error;
        auto made = host::HeadlessContext::Create(&error);
        if (!made) {
            fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        host::EnableGlDebug();
        return made;
    }();
    context->MakeCurrent();
    return *context;
}

void GlTest::SetUp() {
    Context();
    host::TakeGlErrors();
}

void GlTest::TearDown() {
    for (const std::string& e : host::TakeGlErrors())
        ADD_FAILURE() << "GL error: " << e;
}

} // namespace testsupport
