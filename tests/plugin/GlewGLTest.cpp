// GLEW's start-up failing is final for the process: a module asked for an
// instance with no context current fails, and keeps failing once a context
// is there. Alone in its executable, since the outcome is process-wide.
#include "host/Module.h"
#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class PluginGlewStart : public testsupport::GlTest {};

TEST_F(PluginGlewStart, FailureWithoutAContextFailsEveryLaterInstantiation) {
    std::string error;
    auto module = host::Module::Load(ZEL_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    const FFGLViewportStruct viewport{0, 0, 16, 16};

    host::HeadlessContext::ReleaseCurrent();
    const FFMixed withoutContext = module->Call(ffcode::InstantiateGL, &viewport);
    ASSERT_TRUE(testsupport::Context().MakeCurrent());
    EXPECT_EQ(withoutContext.UIntValue, FF_FAIL);

    const FFMixed withContext = module->Call(ffcode::InstantiateGL, &viewport);
    EXPECT_EQ(withContext.UIntValue, FF_FAIL);
    // The library itself still answers.
    EXPECT_EQ(module->Call(ffcode::GetNumParameters, 0u).UIntValue, 12u);
    module->Call(ffcode::Deinitialise, 0u);
}

TEST_F(PluginGlewStart, UnderEglTheNoGlxDisplayAnswerCountsAsLoaded) {
    // Loaded afresh, the module starts GLEW again; with a context current the
    // GLX complaint of a GLX-built GLEW is forgiven.
    std::string error;
    auto module = host::Module::Load(ZEL_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    const FFGLViewportStruct viewport{0, 0, 16, 16};
    const FFMixed made = module->Call(ffcode::InstantiateGL, &viewport);
    ASSERT_NE(made.UIntValue, FF_FAIL);
    EXPECT_EQ(module->Call(ffcode::DeinstantiateGL, 0u, made.PointerValue).UIntValue, FF_SUCCESS);
    module->Call(ffcode::Deinitialise, 0u);
}

} // namespace
