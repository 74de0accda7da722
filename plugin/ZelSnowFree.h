// ZelSnowFree: one instance of the snow source as the framework sees it, its
// twelve parameters and their raw value store. Construction and destruction
// make no GL call; InitGL, ProcessOpenGL and DeInitGL run with the host's
// context current.
#pragma once

#include "ffgl/FFGLPluginSDK.h"

#include <cstdint>

class ZelSnowFree : public CFFGLPlugin {
  public:
    static constexpr unsigned int NumParams = 12;

    ZelSnowFree();
    ~ZelSnowFree() override;

    FFResult InitGL(const FFGLViewportStruct* vp) override;
    FFResult DeInitGL() override;
    // Stored bit for bit, whatever the value; only the index is checked.
    FFResult SetFloatParameter(unsigned int index, float value) override;
    float GetFloatParameter(unsigned int index) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) override;

    // Public, in this order, for the engine that reads them each frame.
    float paramValues[NumParams] = {};
    std::int32_t CreditWords[28] = {};
    // The frame driver's members (GPU resources, then timing) follow here.
};

// The factory of the registration record. Hands out a new instance and
// answers FF_SUCCESS, or answers FF_FAIL with *instance null and nothing
// allocated; never throws.
FFResult createInstance(CFFGLPlugin** instance);
