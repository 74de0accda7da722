// The instance class: parameter declarations, the value store and the
// credit words; its GL operations hand over to the engine, which owns every
// GL object of the instance.
#include "plugin/ZelSnowFree.h"

#include "engine/FrameDriver.h"
#include "engine/Parameters.h"
#include "shaders/CreditGlyphs.h"

#include <new>

ZelSnowFree::ZelSnowFree() : CFFGLPlugin(false) {
    SetMinInputs(0);
    SetMaxInputs(0);

    for (const engine::ParamDeclaration& p : engine::Parameters)
        DeclareParameter(p);

    engine::SetDefaults(paramValues);

    shaders::PackCreditWords(shaders::CreditText, CreditWords);
}

ZelSnowFree::~ZelSnowFree() = default;

// Through the framework's operation for the row's type. The range follows
// the declaration, since the framework drops a range for an undeclared index.
void ZelSnowFree::DeclareParameter(const engine::ParamDeclaration& p) {
    const unsigned int index = static_cast<unsigned int>(p.index);
    if (p.type == FF_TYPE_OPTION) {
        SetOptionParamInfo(index, p.name, p.elements.count, p.defaultValue);
        for (unsigned int k = 0; k < p.elements.count; ++k)
            SetParamElementInfo(index, k, p.elements.names[k], static_cast<float>(k));
    } else if (p.type == FF_TYPE_BOOLEAN) {
        SetParamInfo(index, p.name, p.type, p.defaultValue != 0.0f);
    } else {
        SetParamInfof(index, p.name, p.type, p.defaultValue);
    }
    SetParamRange(index, p.rangeMin, p.rangeMax);
}

FFResult ZelSnowFree::InitGL(const FFGLViewportStruct* vp) {
    if (!vp || engine::InitGL(gpu) != FF_SUCCESS)
        return FF_FAIL;
    currentViewport = *vp;
    return FF_SUCCESS;
}

FFResult ZelSnowFree::DeInitGL() {
    return engine::DeInitGL(gpu);
}

FFResult ZelSnowFree::SetFloatParameter(unsigned int index, float value) {
    if (index >= NumParams)
        return FF_FAIL;
    paramValues[index] = value;
    return FF_SUCCESS;
}

float ZelSnowFree::GetFloatParameter(unsigned int index) {
    return index < NumParams ? paramValues[index] : 0.0f;
}

FFResult ZelSnowFree::ProcessOpenGL(ProcessOpenGLStruct* pGL) {
    if (!pGL)
        return FF_FAIL;
    const engine::Viewport viewport{currentViewport.x, currentViewport.y, currentViewport.width,
                                    currentViewport.height};
    return engine::ProcessFrame(gpu, timing, {paramValues, CreditWords, viewport, pGL->HostFBO});
}

FFResult createInstance(CFFGLPlugin** instance) {
    if (!instance)
        return FF_FAIL;
    *instance = nullptr;
    try {
        // A constructor that throws takes its memory back with it.
        *instance = new ZelSnowFree;
    } catch (...) {
        return FF_FAIL;
    }
    return FF_SUCCESS;
}
