// The instance class: parameter declarations, the value store and the
// credit words; its GL operations hand over to the engine, which owns every
// GL object of the instance.
#include "plugin/ZelSnowFree.h"

#include "engine/FrameDriver.h"
#include "shaders/CreditGlyphs.h"

#include <new>

namespace {

constexpr const char* LookNames[] = {"Gentle Dora", "Heavy Dora", "Blizzard", "Bokeh Flakes", "Sparkle Dora"};

} // namespace

ZelSnowFree::ZelSnowFree() : CFFGLPlugin(false) {
    SetMinInputs(0);
    SetMaxInputs(0);

    SetOptionParamInfo(0, "Look", 5, 0.0f);
    for (unsigned int k = 0; k < 5; ++k)
        SetParamElementInfo(0, k, LookNames[k], static_cast<float>(k));
    SetParamInfof(1, "Amount", FF_TYPE_STANDARD, 0.5f);
    SetParamInfof(2, "Speed", FF_TYPE_STANDARD, 0.5f);
    SetParamInfof(3, "Size", FF_TYPE_STANDARD, 0.5f);
    SetParamInfof(4, "Wind", FF_TYPE_STANDARD, 0.0f);
    // After Wind's declaration: a range for an undeclared index is dropped.
    SetParamRange(4, -1.0f, 1.0f);
    SetParamInfof(5, "Depth Blur", FF_TYPE_STANDARD, 0.5f);
    SetParamInfof(6, "Brightness", FF_TYPE_STANDARD, 0.5f);
    SetParamInfof(7, "Colour", FF_TYPE_RED, 1.0f);
    SetParamInfof(8, "Colour G", FF_TYPE_GREEN, 1.0f);
    SetParamInfof(9, "Colour B", FF_TYPE_BLUE, 1.0f);
    SetOptionParamInfo(10, "Background", 2, 0.0f);
    SetParamElementInfo(10, 0, "Transparent", 0.0f);
    SetParamElementInfo(10, 1, "Black", 1.0f);
    SetParamInfo(11, "Credit", FF_TYPE_BOOLEAN, false);

    for (const ParamInfo& p : GetParams())
        paramValues[p.index] = p.defaultValue;

    shaders::PackCreditWords(shaders::CreditText, CreditWords);
}

ZelSnowFree::~ZelSnowFree() = default;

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
