// ZelSnowFree: one instance of the snow source as the framework sees it, its
// twelve parameters and their raw value store. Construction and destruction
// make no GL call; InitGL, ProcessOpenGL and DeInitGL run with the host's
// context current.
#pragma once

#include "engine/GpuResources.h"
#include "engine/Parameters.h"
#include "engine/StepClock.h"
#include "ffgl/FFGLPluginSDK.h"
#include "shaders/CreditGlyphs.h"

#include <cstdint>
#include <iterator>

class ZelSnowFree : public CFFGLPlugin {
  public:
    // One per row of the parameter table.
    static constexpr unsigned int NumParams = static_cast<unsigned int>(std::size(engine::Parameters));

    ZelSnowFree();
    ~ZelSnowFree() override;

    FFResult InitGL(const FFGLViewportStruct* vp) override;
    FFResult DeInitGL() override;
    // Stored bit for bit, whatever the value; only the index is checked.
    FFResult SetFloatParameter(unsigned int index, float value) override;
    float GetFloatParameter(unsigned int index) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) override;

    // What tests look at from inside; hosts see none of it.
    const engine::GpuResources& Gpu() const { return gpu; }
    const engine::FrameTiming& Timing() const { return timing; }
    const FFGLViewportStruct& Viewport() const { return currentViewport; }
    const std::int32_t* Credit() const { return CreditWords; }

    // Public, in this order, for the engine that reads them each frame.
    float paramValues[NumParams] = {};
    std::int32_t CreditWords[shaders::CreditWordCount] = {};

  private:
    void DeclareParameter(const engine::ParamDeclaration& p);

    // GPU resources (simShader .. maxPointSize), then the frame driver's
    // timing (clockStarted .. lastTickNs), each in its declared order.
    engine::GpuResources gpu;
    engine::FrameTiming timing;
};

// The factory of the registration record. Hands out a new instance and
// answers FF_SUCCESS, or answers FF_FAIL with *instance null and nothing
// allocated; never throws.
FFResult createInstance(CFFGLPlugin** instance);

// The store is indexed like the table and handed to the engine as it stands.
static_assert(ZelSnowFree::NumParams == engine::ParamCount);
