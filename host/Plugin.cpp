// Integer results are read from UIntValue only: SDK-built plug-ins leave the
// upper half of the union indeterminate.
#include "host/Plugin.h"

#include <cstring>

namespace host {

namespace {

std::string FixedText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

bool Succeeded(FFMixed result) {
    return result.UIntValue == FF_SUCCESS;
}

std::optional<FFUInt32> Count(FFMixed result) {
    if (result.UIntValue == FF_FAIL)
        return std::nullopt;
    return result.UIntValue;
}

std::optional<float> FloatResult(FFMixed result) {
    if (result.UIntValue == FF_FAIL)
        return std::nullopt;
    return BitsToFloat(result.UIntValue);
}

} // namespace

std::optional<std::string> ReadText(FFMixed result, size_t limit) {
    if (IsFailedPointer(result))
        return std::nullopt;
    return FixedText(static_cast<const char*>(result.PointerValue), limit);
}

std::optional<PluginInfo> Plugin::GetInfo() const {
    FFMixed result = Call(ffcode::GetInfo, FFUInt32{0});
    if (IsFailedPointer(result))
        return std::nullopt;
    const auto* raw = static_cast<const PluginInfoStruct*>(result.PointerValue);
    PluginInfo info;
    info.apiMajor = raw->APIMajorVersion;
    info.apiMinor = raw->APIMinorVersion;
    info.id = FixedText(raw->PluginUniqueID, sizeof raw->PluginUniqueID);
    info.name = FixedText(raw->PluginName, sizeof raw->PluginName);
    info.type = raw->PluginType;
    return info;
}

std::optional<ExtendedInfo> Plugin::GetExtendedInfo() const {
    FFMixed result = Call(ffcode::GetExtendedInfo, FFUInt32{0});
    if (IsFailedPointer(result))
        return std::nullopt;
    const auto* raw = static_cast<const PluginExtendedInfoStruct*>(result.PointerValue);
    ExtendedInfo info;
    info.versionMajor = raw->PluginMajorVersion;
    info.versionMinor = raw->PluginMinorVersion;
    FFMixed text = MixedPointer(raw->Description);
    info.description = ReadText(text).value_or("");
    text = MixedPointer(raw->About);
    info.about = ReadText(text).value_or("");
    return info;
}

bool Plugin::Initialise() const {
    return Succeeded(Call(ffcode::InitialiseV2, FFUInt32{0}));
}

bool Plugin::Deinitialise() const {
    return Succeeded(Call(ffcode::Deinitialise, FFUInt32{0}));
}

FFUInt32 Plugin::GetCaps(FFUInt32 capability) const {
    return Call(ffcode::GetPluginCaps, capability).UIntValue;
}

std::optional<std::string> Plugin::GetShortName() const {
    return ReadText(Call(ffcode::GetPluginShortName, FFUInt32{0}));
}

std::optional<FFUInt32> Plugin::GetNumParameters() const {
    return Count(Call(ffcode::GetNumParameters, FFUInt32{0}));
}

std::optional<std::string> Plugin::GetParameterName(FFUInt32 index) const {
    return ReadText(Call(ffcode::GetParameterName, index));
}

std::optional<FFUInt32> Plugin::GetParameterType(FFUInt32 index) const {
    return Count(Call(ffcode::GetParameterType, index));
}

std::optional<float> Plugin::GetParameterDefault(FFUInt32 index) const {
    return FloatResult(Call(ffcode::GetParameterDefault, index));
}

std::optional<std::string> Plugin::GetParameterDefaultText(FFUInt32 index) const {
    return ReadText(Call(ffcode::GetParameterDefault, index));
}

std::optional<RangeStruct> Plugin::GetRange(FFUInt32 index) const {
    GetRangeStruct query{};
    query.parameterNumber = index;
    if (!Succeeded(Call(ffcode::GetRange, &query)))
        return std::nullopt;
    return query.range;
}

std::optional<FFUInt32> Plugin::GetParameterUsage(FFUInt32 index) const {
    return Count(Call(ffcode::GetParameterUsage, index));
}

std::optional<std::string> Plugin::ReadStringBuffer(FFUInt32 code, FFUInt32 index,
                                                    FFInstanceID instance) const {
    // The plug-in writes no terminator: a zeroed buffer with room for one.
    char buffer[MaxTextLength + 1] = {};
    GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer;
    query.stringBuffer.maxToWrite = MaxTextLength;
    if (!Succeeded(Call(code, &query, instance)))
        return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> Plugin::GetParameterGroup(FFUInt32 index) const {
    return ReadStringBuffer(ffcode::GetParamGroup, index, nullptr);
}

std::optional<FFUInt32> Plugin::GetNumElements(FFUInt32 index, FFInstanceID instance) const {
    return Count(Call(ffcode::GetNumParameterElements, index, instance));
}

std::optional<std::string> Plugin::GetElementName(FFUInt32 index, FFUInt32 element,
                                                  FFInstanceID instance) const {
    GetParameterElementNameStruct query{index, element};
    return ReadText(Call(ffcode::GetParameterElementName, &query, instance));
}

std::optional<float> Plugin::GetElementValue(FFUInt32 index, FFUInt32 element, FFInstanceID instance) const {
    GetParameterElementValueStruct query{index, element};
    return FloatResult(Call(ffcode::GetParameterElementValue, &query, instance));
}

std::optional<bool> Plugin::GetParameterVisible(FFUInt32 index, FFInstanceID instance) const {
    FFMixed result = Call(ffcode::GetParameterVisibility, index, instance);
    if (result.UIntValue == FF_FAIL)
        return std::nullopt;
    return result.UIntValue != 0;
}

FFInstanceID Plugin::InstantiateGL(const FFGLViewportStruct& viewport) const {
    FFMixed result = Call(ffcode::InstantiateGL, &viewport);
    return IsFailedPointer(result) ? nullptr : result.PointerValue;
}

bool Plugin::DeinstantiateGL(FFInstanceID instance) const {
    return Succeeded(Call(ffcode::DeinstantiateGL, FFUInt32{0}, instance));
}

bool Plugin::SetParameter(FFInstanceID instance, FFUInt32 index, float value) const {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    set.NewParameterValue = MixedValue(FloatToBits(value));
    return Succeeded(Call(ffcode::SetParameter, &set, instance));
}

bool Plugin::SetParameterText(FFInstanceID instance, FFUInt32 index, const char* text) const {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    set.NewParameterValue = MixedPointer(text);
    return Succeeded(Call(ffcode::SetParameter, &set, instance));
}

float Plugin::GetParameter(FFInstanceID instance, FFUInt32 index) const {
    return BitsToFloat(Call(ffcode::GetParameter, index, instance).UIntValue);
}

std::optional<std::string> Plugin::GetParameterText(FFInstanceID instance, FFUInt32 index) const {
    return ReadText(Call(ffcode::GetParameter, index, instance));
}

std::optional<std::string> Plugin::GetParameterDisplay(FFInstanceID instance, FFUInt32 index) const {
    return ReadText(Call(ffcode::GetParameterDisplay, index, instance), MaxDisplayLength);
}

std::optional<std::string> Plugin::GetParameterDisplayName(FFInstanceID instance, FFUInt32 index) const {
    return ReadStringBuffer(ffcode::GetParamDisplayName, index, instance);
}

std::optional<FFUInt32> Plugin::GetInputStatus(FFInstanceID instance, FFUInt32 input) const {
    return Count(Call(ffcode::GetInputStatus, input, instance));
}

bool Plugin::ProcessOpenGL(FFInstanceID instance, FFUInt32 hostFbo,
                           const std::vector<FFGLTextureStruct>& inputs) const {
    // The record holds pointers to the textures' records, not the records.
    std::vector<FFGLTextureStruct*> pointers;
    for (const FFGLTextureStruct& t : inputs)
        pointers.push_back(const_cast<FFGLTextureStruct*>(&t));
    ProcessOpenGLStruct frame{};
    frame.numInputTextures = static_cast<FFUInt32>(pointers.size());
    frame.inputTextures = pointers.empty() ? nullptr : pointers.data();
    frame.HostFBO = hostFbo;
    return Succeeded(Call(ffcode::ProcessOpenGL, &frame, instance));
}

bool Plugin::Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const {
    return Succeeded(Call(ffcode::Resize, &viewport, instance));
}

bool Plugin::SetTime(FFInstanceID instance, double time) const {
    return Succeeded(Call(ffcode::SetTime, &time, instance));
}

bool Plugin::SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const {
    SetBeatinfoStruct beat{bpm, barPhase};
    return Succeeded(Call(ffcode::SetBeatInfo, &beat, instance));
}

bool Plugin::SetHostInfo(FFInstanceID instance, const char* name, const char* version) const {
    SetHostinfoStruct info{name, version};
    return Succeeded(Call(ffcode::SetHostInfo, &info, instance));
}

bool Plugin::SetSampleRate(FFInstanceID instance, FFUInt32 rate) const {
    return Succeeded(Call(ffcode::SetSampleRate, rate, instance));
}

bool Plugin::EnablePluginCap(FFInstanceID instance, FFUInt32 capability) const {
    return Succeeded(Call(ffcode::EnablePluginCap, capability, instance));
}

const char* PluginTypeName(FFUInt32 type) {
    switch (type) {
    case FF_EFFECT:
        return "effect";
    case FF_SOURCE:
        return "source";
    case FF_MIXER:
        return "mixer";
    default:
        return "unknown";
    }
}

const char* ParameterTypeName(FFUInt32 type) {
    switch (type) {
    case FF_TYPE_BOOLEAN:
        return "boolean";
    case FF_TYPE_EVENT:
        return "event";
    case FF_TYPE_RED:
        return "red";
    case FF_TYPE_GREEN:
        return "green";
    case FF_TYPE_BLUE:
        return "blue";
    case FF_TYPE_XPOS:
        return "x position";
    case FF_TYPE_YPOS:
        return "y position";
    case FF_TYPE_STANDARD:
        return "standard";
    case FF_TYPE_OPTION:
        return "option";
    case FF_TYPE_BUFFER:
        return "buffer";
    case FF_TYPE_INTEGER:
        return "integer";
    case FF_TYPE_FILE:
        return "file";
    case FF_TYPE_TEXT:
        return "text";
    case FF_TYPE_HUE:
        return "hue";
    case FF_TYPE_SATURATION:
        return "saturation";
    case FF_TYPE_BRIGHTNESS:
        return "brightness";
    case FF_TYPE_ALPHA:
        return "alpha";
    default:
        return "unknown";
    }
}

} // namespace host
