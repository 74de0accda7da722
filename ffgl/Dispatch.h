// The framework's answer to every host function code, one function per code,
// called by plugMain. Owns the prototype and the set of live instances; a
// null or unknown instance, or a null record where one is needed, fails.
// Only InstantiateGL, ProcessOpenGL and DeinstantiateGL reach GL.
#pragma once

#include "ffgl/FFGL.h"

namespace ffgl {

// The record pointer a code carries in its input.
template <class T> T* As(FFMixed input) {
    return static_cast<T*>(input.PointerValue);
}

// Global codes: answered from the registration record or the prototype.
FFMixed GetInfo();
FFMixed GetExtendedInfo();
FFMixed Initialise();
FFMixed Deinitialise();
FFMixed GetPluginCaps(FFUInt32 capability);
FFMixed GetPluginShortName();
FFMixed GetNumParameters();
FFMixed GetParameterName(FFUInt32 index);
FFMixed GetParameterDefault(FFUInt32 index);
FFMixed GetParameterType(FFUInt32 index);
FFMixed GetParameterUsage(FFUInt32 index);
FFMixed GetRange(GetRangeStruct* range);
FFMixed GetThumbnail(GetThumbnailStruct* thumbnail);
FFMixed GetNumFileParameterExtensions(FFUInt32 index);
FFMixed GetFileParameterExtension(const GetFileParameterExtensionStruct* query);
FFMixed GetNumElementSeparators(FFUInt32 index);
FFMixed GetSeparatorElementIndex(const GetSeparatorElementIndexStruct* query);
FFMixed GetParamGroup(GetStringStruct* query);

// Answered from the instance when one is given, else from the prototype.
FFMixed GetNumParameterElements(FFInstanceID instance, FFUInt32 index);
FFMixed GetParameterElementName(FFInstanceID instance, const GetParameterElementNameStruct* query);
FFMixed GetParameterElementValue(FFInstanceID instance, const GetParameterElementValueStruct* query);
FFMixed GetParameterVisibility(FFInstanceID instance, FFUInt32 index);

// Instance codes.
FFMixed InstantiateGL(const FFGLViewportStruct* viewport);
FFMixed DeinstantiateGL(FFInstanceID instance);
FFMixed ProcessOpenGL(FFInstanceID instance, ProcessOpenGLStruct* frame);
FFMixed Resize(FFInstanceID instance, const FFGLViewportStruct* viewport);
FFMixed GetParameterDisplay(FFInstanceID instance, FFUInt32 index);
FFMixed SetParameter(FFInstanceID instance, const SetParameterStruct* value);
FFMixed GetParameter(FFInstanceID instance, FFUInt32 index);
FFMixed SetParameterElementValue(FFInstanceID instance, const SetParameterElementValueStruct* value);
FFMixed GetInputStatus(FFInstanceID instance, FFUInt32 input);
FFMixed SetTime(FFInstanceID instance, const double* time);
FFMixed SetBeatInfo(FFInstanceID instance, const SetBeatinfoStruct* beat);
FFMixed SetHostInfo(FFInstanceID instance, const SetHostinfoStruct* host);
FFMixed SetSampleRate(FFInstanceID instance, FFUInt32 rate);
FFMixed Connect(FFInstanceID instance);
FFMixed Disconnect(FFInstanceID instance);
FFMixed GetParameterEvents(FFInstanceID instance, GetParamEventsStruct* events);
FFMixed EnablePluginCap(FFInstanceID instance, FFUInt32 capability);
FFMixed GetParamDisplayName(FFInstanceID instance, GetStringStruct* query);

// Retired, unused and unknown codes, and anything that went wrong.
FFMixed Fail();

// Kept for the host; nothing in the plug-in writes to it.
void StoreLogCallback(LogCallbackFn callback);

} // namespace ffgl
