// The base class's declarations and default operations. Nothing here touches
// GL: the defaults that a context would need (InitGL, ProcessOpenGL) succeed
// without work.
#include "ffgl/FFGLPluginSDK.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// "%f" cut to the buffer, unless its integer part alone does not fit: then a
// cut would show a plausible wrong number (3.4e38 as "339999995214436"), so
// the value is written with an exponent, with as few digits as still read back
// as the same float (at most "-3.40282347e+38", 15 characters).
void FormatDisplay(float value, char (&out)[16]) {
    const double v = static_cast<double>(value);
    // 39 digits, sign, point and six decimals at most for a float.
    char full[64];
    std::snprintf(full, sizeof full, "%f", v);
    if (std::strcspn(full, ".") < sizeof out) {
        // Only decimals are cut; zeros after the text, terminator inside.
        std::memset(out, 0, sizeof out);
        std::memcpy(out, full, std::min(std::strlen(full), sizeof out - 1));
        return;
    }
    for (int digits = 6; digits <= 8; ++digits) {
        std::snprintf(out, sizeof out, "%.*e", digits, v);
        if (std::strtof(out, nullptr) == value)
            return;
    }
}

bool HasElementPerValue(unsigned int type) {
    return type != FF_TYPE_BOOLEAN && type != FF_TYPE_EVENT && type != FF_TYPE_OPTION;
}

} // namespace

CFFGLPlugin::CFFGLPlugin(bool supportTopLeftTextureOrientation)
    : currentViewport{0, 0, 0, 0}, supportTopLeft(supportTopLeftTextureOrientation) {}

CFFGLPlugin::~CFFGLPlugin() = default;

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct*) {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL() {
    return FF_SUCCESS;
}

char* CFFGLPlugin::GetParameterDisplay(unsigned int index) {
    if (!FindParam(index))
        return nullptr;
    std::memset(displayText, 0, sizeof displayText);
    FormatDisplay(GetFloatParameter(index), displayText);
    return displayText;
}

FFResult CFFGLPlugin::SetFloatParameter(unsigned int, float) {
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTextParameter(unsigned int, const char*) {
    return FF_FAIL;
}

float CFFGLPlugin::GetFloatParameter(unsigned int) {
    return 0.0f;
}

char* CFFGLPlugin::GetTextParameter(unsigned int) {
    return nullptr;
}

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*) {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetTime(double time) {
    hostTime = time;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
    hostBpm = bpm;
    hostBarPhase = barPhase;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetHostInfo(const char* hostname, const char* version) {
    try {
        hostName = hostname ? hostname : "";
        hostVersion = version ? version : "";
    } catch (...) {
        return FF_FAIL;
    }
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetSampleRate(unsigned int sampleRate) {
    hostSampleRate = sampleRate;
    return FF_SUCCESS;
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index) {
    return index < maxInputs ? FF_INPUT_INUSE : FF_FAIL;
}

char* CFFGLPlugin::GetShortName() {
    return nullptr;
}

FFResult CFFGLPlugin::Connect() {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect() {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* vp) {
    if (!vp)
        return FF_FAIL;
    currentViewport = *vp;
    return FF_SUCCESS;
}

const CFFGLPlugin::ParamInfo* CFFGLPlugin::FindParam(unsigned int index) const {
    for (const ParamInfo& p : params)
        if (p.index == index)
            return &p;
    return nullptr;
}

CFFGLPlugin::ParamInfo* CFFGLPlugin::EditParam(unsigned int index) {
    return const_cast<ParamInfo*>(std::as_const(*this).FindParam(index));
}

FFResult CFFGLPlugin::EnablePluginCapability(FFUInt32 capability) {
    if (capability != ffcap::TopLeftTextureOrientation || !supportTopLeft)
        return FF_FAIL;
    topLeftEnabled = true;
    return FF_SUCCESS;
}

void CFFGLPlugin::Declare(ParamInfo param) {
    if (ParamInfo* existing = EditParam(param.index))
        *existing = std::move(param);
    else
        params.push_back(std::move(param));
}

void CFFGLPlugin::DeclareValue(unsigned int index, const char* name, unsigned int type, float defaultValue) {
    ParamInfo p{index, name ? name : "", type, defaultValue, {0.0f, 1.0f}, {}};
    // Hosts count one (unnamed) element for every single-valued parameter.
    if (HasElementPerValue(type))
        p.elements.push_back({"", 0.0f});
    Declare(std::move(p));
}

void CFFGLPlugin::SetParamInfo(unsigned int index, const char* name, unsigned int type, bool defaultValue) {
    DeclareValue(index, name, type, defaultValue ? 1.0f : 0.0f);
}

void CFFGLPlugin::SetParamInfof(unsigned int index, const char* name, unsigned int type, float defaultValue) {
    // Standard parameters travel as 0..1 values; the range only labels them.
    if (type == FF_TYPE_STANDARD)
        defaultValue = defaultValue < 0.0f ? 0.0f : defaultValue > 1.0f ? 1.0f : defaultValue;
    DeclareValue(index, name, type, defaultValue);
}

void CFFGLPlugin::SetOptionParamInfo(unsigned int index, const char* name, unsigned int numElements,
                                     float defaultValue) {
    ParamInfo p{index, name ? name : "", FF_TYPE_OPTION, defaultValue, {0.0f, 1.0f}, {}};
    p.elements.reserve(numElements);
    for (unsigned int k = 0; k < numElements; ++k)
        p.elements.push_back({"", static_cast<float>(k)});
    Declare(std::move(p));
}

void CFFGLPlugin::SetParamElementInfo(unsigned int index, unsigned int elementIndex, const char* elementName,
                                      float value) {
    ParamInfo* p = EditParam(index);
    if (!p || elementIndex >= p->elements.size())
        return;
    p->elements[elementIndex] = {elementName ? elementName : "", value};
}

void CFFGLPlugin::SetParamRange(unsigned int index, float min, float max) {
    if (ParamInfo* p = EditParam(index))
        p->range = {min, max};
}
