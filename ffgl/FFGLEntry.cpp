// The module's two exports. plugMain only decodes: each code goes to its
// function in Dispatch.h, and nothing thrown below gets past it.
#include "ffgl/FFGLEntry.h"

#include "ffgl/Dispatch.h"

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    using namespace ffgl;
    try {
        // One line per code reads as the table it is.
        // clang-format off
        switch (code) {
        case ffcode::GetInfo: return GetInfo();
        case ffcode::Deinitialise: return Deinitialise();
        case ffcode::GetNumParameters: return GetNumParameters();
        case ffcode::GetParameterName: return GetParameterName(input.UIntValue);
        case ffcode::GetParameterDefault: return GetParameterDefault(input.UIntValue);
        case ffcode::GetParameterDisplay: return GetParameterDisplay(instance, input.UIntValue);
        case ffcode::SetParameter: return SetParameter(instance, As<const SetParameterStruct>(input));
        case ffcode::GetParameter: return GetParameter(instance, input.UIntValue);
        case ffcode::GetPluginCaps: return GetPluginCaps(input.UIntValue);
        case ffcode::GetExtendedInfo: return GetExtendedInfo();
        case ffcode::GetParameterType: return GetParameterType(input.UIntValue);
        case ffcode::GetInputStatus: return GetInputStatus(instance, input.UIntValue);
        case ffcode::ProcessOpenGL: return ProcessOpenGL(instance, As<ProcessOpenGLStruct>(input));
        case ffcode::InstantiateGL: return InstantiateGL(As<const FFGLViewportStruct>(input));
        case ffcode::DeinstantiateGL: return DeinstantiateGL(instance);
        case ffcode::SetTime: return SetTime(instance, As<const double>(input));
        case ffcode::Connect: return Connect(instance);
        case ffcode::Disconnect: return Disconnect(instance);
        case ffcode::Resize: return Resize(instance, As<const FFGLViewportStruct>(input));
        case ffcode::GetNumParameterElements: return GetNumParameterElements(instance, input.UIntValue);
        case ffcode::GetParameterUsage: return GetParameterUsage(input.UIntValue);
        case ffcode::GetPluginShortName: return GetPluginShortName();
        case ffcode::InitialiseV2: return Initialise();
        case ffcode::GetParameterElementName:
            return GetParameterElementName(instance, As<const GetParameterElementNameStruct>(input));
        case ffcode::GetParameterElementValue:
            return GetParameterElementValue(instance, As<const GetParameterElementValueStruct>(input));
        case ffcode::SetParameterElementValue:
            return SetParameterElementValue(instance, As<const SetParameterElementValueStruct>(input));
        case ffcode::SetBeatInfo: return SetBeatInfo(instance, As<const SetBeatinfoStruct>(input));
        case ffcode::SetHostInfo: return SetHostInfo(instance, As<const SetHostinfoStruct>(input));
        case ffcode::SetSampleRate: return SetSampleRate(instance, input.UIntValue);
        case ffcode::GetRange: return GetRange(As<GetRangeStruct>(input));
        case ffcode::GetThumbnail: return GetThumbnail(As<GetThumbnailStruct>(input));
        case ffcode::GetNumFileParameterExtensions: return GetNumFileParameterExtensions(input.UIntValue);
        case ffcode::GetFileParameterExtension:
            return GetFileParameterExtension(As<const GetFileParameterExtensionStruct>(input));
        case ffcode::GetParameterVisibility: return GetParameterVisibility(instance, input.UIntValue);
        case ffcode::GetParameterEvents: return GetParameterEvents(instance, As<GetParamEventsStruct>(input));
        case ffcode::GetNumElementSeparators: return GetNumElementSeparators(input.UIntValue);
        case ffcode::GetSeparatorElementIndex:
            return GetSeparatorElementIndex(As<const GetSeparatorElementIndexStruct>(input));
        case ffcode::EnablePluginCap: return EnablePluginCap(instance, input.UIntValue);
        case ffcode::GetParamGroup: return GetParamGroup(As<GetStringStruct>(input));
        case ffcode::GetParamDisplayName: return GetParamDisplayName(instance, As<GetStringStruct>(input));
        // Retired 1.x codes (1, 3, 11, 12, 14), the unused 24-30 and anything newer.
        default: return Fail();
        }
        // clang-format on
    } catch (...) {
        return Fail();
    }
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallbackFn callback) {
    ffgl::StoreLogCallback(callback);
}
