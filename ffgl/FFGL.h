// The FFGL 2.x binary interface: function codes, records and constants as a host
// and a plug-in exchange them through plugMain. Plain C-compatible types only, so
// the host library and tools can include this without anything else of ours.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define FFGL_CALL __stdcall
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_CALL
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using FFUInt32 = std::uint32_t;
using FFResult = std::uint32_t;

// One 64-bit register's worth: an integer or a pointer. Hosts and plug-ins set the
// whole union so the upper half of a pointer-sized value is never indeterminate.
union FFMixed {
    FFUInt32 UIntValue;
    void* PointerValue;
};

using FFInstanceID = void*;
using PlugMainFn = FFMixed(FFGL_CALL*)(FFUInt32 functionCode, FFMixed input, FFInstanceID instance);
using LogCallbackFn = void(FFGL_CALL*)(const char* text);
using SetLogCallbackFn = void(FFGL_CALL*)(LogCallbackFn callback);

// The two ways to fill an FFMixed, whole: a value zero-extended to the
// pointer's width, or a pointer.
inline FFMixed MixedValue(FFUInt32 value) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}
inline FFMixed MixedPointer(const void* pointer) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(pointer);
    return m;
}

// Results.
constexpr FFResult FF_SUCCESS = 0;
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr FFUInt32 FF_TRUE = 1;
constexpr FFUInt32 FF_FALSE = 0;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;

// Function codes (2.x). Retired 1.x codes (1, 3, 11, 12, 14) and unknown ones fail.
namespace ffcode {
constexpr FFUInt32 GetInfo = 0;
constexpr FFUInt32 Initialise = 1; // retired
constexpr FFUInt32 Deinitialise = 2;
constexpr FFUInt32 ProcessFrame = 3; // retired
constexpr FFUInt32 GetNumParameters = 4;
constexpr FFUInt32 GetParameterName = 5;
constexpr FFUInt32 GetParameterDefault = 6;
constexpr FFUInt32 GetParameterDisplay = 7;
constexpr FFUInt32 SetParameter = 8;
constexpr FFUInt32 GetParameter = 9;
constexpr FFUInt32 GetPluginCaps = 10;
constexpr FFUInt32 Instantiate = 11;   // retired
constexpr FFUInt32 Deinstantiate = 12; // retired
constexpr FFUInt32 GetExtendedInfo = 13;
constexpr FFUInt32 ProcessFrameCopy = 14; // retired
constexpr FFUInt32 GetParameterType = 15;
constexpr FFUInt32 GetInputStatus = 16;
constexpr FFUInt32 ProcessOpenGL = 17;
constexpr FFUInt32 InstantiateGL = 18;
constexpr FFUInt32 DeinstantiateGL = 19;
constexpr FFUInt32 SetTime = 20;
constexpr FFUInt32 Connect = 21;
constexpr FFUInt32 Disconnect = 22;
constexpr FFUInt32 Resize = 23;
constexpr FFUInt32 GetNumParameterElements = 31;
constexpr FFUInt32 GetParameterUsage = 32;
constexpr FFUInt32 GetPluginShortName = 33;
constexpr FFUInt32 InitialiseV2 = 34;
constexpr FFUInt32 GetParameterElementName = 35;
constexpr FFUInt32 GetParameterElementValue = 36;
constexpr FFUInt32 SetParameterElementValue = 37;
constexpr FFUInt32 SetBeatInfo = 38;
constexpr FFUInt32 SetHostInfo = 39;
constexpr FFUInt32 SetSampleRate = 40;
constexpr FFUInt32 GetRange = 41;
constexpr FFUInt32 GetThumbnail = 42;
constexpr FFUInt32 GetNumFileParameterExtensions = 43;
constexpr FFUInt32 GetFileParameterExtension = 44;
constexpr FFUInt32 GetParameterVisibility = 45;
constexpr FFUInt32 GetParameterEvents = 46;
constexpr FFUInt32 GetNumElementSeparators = 47;
constexpr FFUInt32 GetSeparatorElementIndex = 48;
constexpr FFUInt32 EnablePluginCap = 49;
constexpr FFUInt32 GetParamGroup = 50;
constexpr FFUInt32 GetParamDisplayName = 51;
} // namespace ffcode

// Plug-in types.
constexpr FFUInt32 FF_EFFECT = 0;
constexpr FFUInt32 FF_SOURCE = 1;
constexpr FFUInt32 FF_MIXER = 2;

// Parameter types.
constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
constexpr FFUInt32 FF_TYPE_EVENT = 1;
constexpr FFUInt32 FF_TYPE_RED = 2;
constexpr FFUInt32 FF_TYPE_GREEN = 3;
constexpr FFUInt32 FF_TYPE_BLUE = 4;
constexpr FFUInt32 FF_TYPE_XPOS = 5;
constexpr FFUInt32 FF_TYPE_YPOS = 6;
constexpr FFUInt32 FF_TYPE_STANDARD = 10;
constexpr FFUInt32 FF_TYPE_OPTION = 11;
constexpr FFUInt32 FF_TYPE_BUFFER = 12;
constexpr FFUInt32 FF_TYPE_INTEGER = 13;
constexpr FFUInt32 FF_TYPE_FILE = 14;
constexpr FFUInt32 FF_TYPE_TEXT = 100;
constexpr FFUInt32 FF_TYPE_HUE = 200;
constexpr FFUInt32 FF_TYPE_SATURATION = 201;
constexpr FFUInt32 FF_TYPE_BRIGHTNESS = 202;
constexpr FFUInt32 FF_TYPE_ALPHA = 203;

// Input status and parameter usage.
constexpr FFUInt32 FF_INPUT_NOTINUSE = 0;
constexpr FFUInt32 FF_INPUT_INUSE = 1;
constexpr FFUInt32 FF_USAGE_STANDARD = 0;
constexpr FFUInt32 FF_USAGE_FFT = 1;

// Parameter event flags.
constexpr std::uint64_t FF_EVENT_FLAG_VISIBILITY = 0x01;
constexpr std::uint64_t FF_EVENT_FLAG_DISPLAY_NAME = 0x02;
constexpr std::uint64_t FF_EVENT_FLAG_VALUE = 0x04;
constexpr std::uint64_t FF_EVENT_FLAG_ELEMENTS = 0x08;

// Capabilities (input of GetPluginCaps).
namespace ffcap {
constexpr FFUInt32 SetTime = 5;
constexpr FFUInt32 MinimumInputFrames = 10;
constexpr FFUInt32 MaximumInputFrames = 11;
constexpr FFUInt32 TopLeftTextureOrientation = 16;
} // namespace ffcap

// Records, in the field order and layout hosts expect.
struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4]; // not zero-terminated
    char PluginName[16];    // not zero-terminated when 16 characters long
    FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};

struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite;
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    FFUInt32 width;
    FFUInt32 height;
    void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
    FFUInt32 x;
    FFUInt32 y;
    FFUInt32 width;
    FFUInt32 height;
};

struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    FFUInt32 Handle;
};

struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    FFUInt32 HostFBO;
};

struct GetParameterElementNameStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct GetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
};

struct SetParameterElementValueStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ElementNumber;
    FFMixed NewParameterValue;
};

struct GetSeparatorElementIndexStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
    FFUInt32 ParameterNumber;
    FFUInt32 ExtensionNumber;
};

struct ParamEventStruct {
    FFUInt32 ParameterNumber;
    std::uint64_t eventFlags;
};

struct GetParamEventsStruct {
    FFUInt32 numEvents;
    ParamEventStruct* events;
};

// Float values travel as their bit pattern in UIntValue.
inline FFUInt32 FloatToBits(float f) {
    FFUInt32 u;
    static_assert(sizeof u == sizeof f, "float is 32-bit");
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float BitsToFloat(FFUInt32 u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
