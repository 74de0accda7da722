// The plug-in linked in-process (plugin, its registration and the entry
// points), for what a host cannot see through the module: the members a new
// instance starts with, and the prototype's life with no context current.
#include "engine/Parameters.h"
#include "ffgl/FFGLEntry.h"
#include "plugin/ZelSnowFree.h"

#include "support/GlTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<ZelSnowFree> Make() {
    CFFGLPlugin* made = nullptr;
    EXPECT_EQ(createInstance(&made), FF_SUCCESS);
    EXPECT_NE(made, nullptr);
    return std::unique_ptr<ZelSnowFree>(static_cast<ZelSnowFree*>(made));
}

FFMixed Call(FFUInt32 code) {
    return plugMain(code, MixedValue(0), nullptr);
}

class PluginInProcess : public testsupport::GlTest {};

TEST_F(PluginInProcess, InstancesStartWithIdenticalMembers) {
    auto first = Make();
    ASSERT_TRUE(first);
    static_assert(sizeof first->paramValues == sizeof engine::ParamDefaults);
    EXPECT_EQ(std::memcmp(first->paramValues, engine::ParamDefaults.data(), sizeof first->paramValues), 0);
    // Disturb the first, then make two more: the later ones owe it nothing.
    first->SetFloatParameter(1, 0.9f);
    first->CreditWords[0] = 12345;
    auto second = Make();
    first.reset();
    auto third = Make();
    ASSERT_TRUE(second && third);
    EXPECT_EQ(std::memcmp(second->paramValues, engine::ParamDefaults.data(), sizeof second->paramValues), 0);
    EXPECT_EQ(std::memcmp(second->paramValues, third->paramValues, sizeof second->paramValues), 0);
    EXPECT_EQ(std::memcmp(second->CreditWords, third->CreditWords, sizeof second->CreditWords), 0);
    for (const ZelSnowFree* z : {second.get(), third.get()}) {
        const engine::GpuResources& gpu = z->Gpu();
        EXPECT_EQ(gpu.simShader.GetGLID(), 0u);
        EXPECT_EQ(gpu.spriteShader.GetGLID(), 0u);
        EXPECT_EQ(gpu.compositeShader.GetGLID(), 0u);
        EXPECT_EQ(gpu.accTarget.GetGLID(), 0u);
        EXPECT_EQ(gpu.accTarget.GetWidth(), 0);
        for (GLuint name : gpu.stateTextures)
            EXPECT_EQ(name, 0u);
        for (GLuint name : gpu.stateFBOs)
            EXPECT_EQ(name, 0u);
        EXPECT_EQ(gpu.stateIndex, 0);
        EXPECT_EQ(gpu.pointVAO, 0u);
        EXPECT_EQ(gpu.maxPointSize, 64.0f);
        const engine::FrameTiming& t = z->Timing();
        EXPECT_FALSE(t.clockStarted);
        EXPECT_TRUE(t.forceStep);
        EXPECT_EQ(t.frameClock, 0.0);
        EXPECT_EQ(t.stepAccum, 0.0f);
        EXPECT_EQ(t.flowClock, 0.0);
        EXPECT_EQ(t.simClock, 0.0);
        EXPECT_EQ(t.gustClock, 0.0);
        EXPECT_EQ(t.stepCount, 0u);
        EXPECT_EQ(t.lastTickNs, 0);
    }
    EXPECT_EQ(second->GetNumParams(), 12u);
    EXPECT_EQ(second->GetMinInputs(), 0u);
    EXPECT_EQ(second->GetMaxInputs(), 0u);
    EXPECT_FALSE(second->SupportsTopLeftTextureOrientation());
}

TEST_F(PluginInProcess, FactoryWithoutAPlaceFails) {
    EXPECT_EQ(createInstance(nullptr), FF_FAIL);
}

TEST_F(PluginInProcess, PrototypeNeedsNoContext) {
    host::HeadlessContext::ReleaseCurrent();
    const FFResult initialised = Call(ffcode::InitialiseV2).UIntValue;
    const FFUInt32 count = Call(ffcode::GetNumParameters).UIntValue;
    const FFResult deinitialised = Call(ffcode::Deinitialise).UIntValue;
    ASSERT_TRUE(testsupport::Context().MakeCurrent());
    EXPECT_EQ(initialised, FF_SUCCESS);
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(deinitialised, FF_SUCCESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
