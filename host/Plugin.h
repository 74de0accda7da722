// Typed FFGL 2.x calls over a loaded Module: one method per function code, with
// the binary quirks handled once here (failed pointers, fixed-size texts, float
// bits). Owns nothing; the GL calls need the plug-in's context current.
#pragma once

#include "host/Module.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct PluginInfo {
    FFUInt32 apiMajor = 0;
    FFUInt32 apiMinor = 0;
    std::string id;   // at most 4 characters
    std::string name; // at most 16 characters
    FFUInt32 type = 0;
};

struct ExtendedInfo {
    FFUInt32 versionMajor = 0;
    FFUInt32 versionMinor = 0;
    std::string description;
    std::string about;
};

// Longest zero-terminated text read from a plug-in pointer; guards against a
// missing terminator without cutting any sane name or description.
constexpr size_t MaxTextLength = 4096;
// The display text buffer of SDK-built plug-ins has no room for a terminator
// at 16 characters.
constexpr size_t MaxDisplayLength = 16;

// Reads up to limit bytes, stopping at the first zero. Null and the FF_FAIL
// pattern give nullopt.
std::optional<std::string> ReadText(FFMixed result, size_t limit = MaxTextLength);

class Plugin {
  public:
    explicit Plugin(const Module& module) : module(&module) {}
    const Module& GetModule() const { return *module; }

    // Library-wide (global) calls; the instance argument is null.
    std::optional<PluginInfo> GetInfo() const;
    std::optional<ExtendedInfo> GetExtendedInfo() const;
    bool Initialise() const;
    bool Deinitialise() const;
    FFUInt32 GetCaps(FFUInt32 capability) const;
    std::optional<std::string> GetShortName() const;

    std::optional<FFUInt32> GetNumParameters() const;
    std::optional<std::string> GetParameterName(FFUInt32 index) const;
    std::optional<FFUInt32> GetParameterType(FFUInt32 index) const;
    std::optional<float> GetParameterDefault(FFUInt32 index) const;
    // For text and file parameters, whose default travels as a pointer.
    std::optional<std::string> GetParameterDefaultText(FFUInt32 index) const;
    std::optional<RangeStruct> GetRange(FFUInt32 index) const;
    std::optional<FFUInt32> GetParameterUsage(FFUInt32 index) const;
    std::optional<std::string> GetParameterGroup(FFUInt32 index) const;
    // Element queries answer from the prototype, or from the instance's own
    // (possibly changed) lists when one is given.
    std::optional<FFUInt32> GetNumElements(FFUInt32 index, FFInstanceID instance = nullptr) const;
    std::optional<std::string> GetElementName(FFUInt32 index, FFUInt32 element,
                                              FFInstanceID instance = nullptr) const;
    std::optional<float> GetElementValue(FFUInt32 index, FFUInt32 element,
                                         FFInstanceID instance = nullptr) const;
    std::optional<bool> GetParameterVisible(FFUInt32 index, FFInstanceID instance = nullptr) const;

    // Instance calls. InstantiateGL answers null when the plug-in refuses.
    FFInstanceID InstantiateGL(const FFGLViewportStruct& viewport) const;
    bool DeinstantiateGL(FFInstanceID instance) const;
    bool SetParameter(FFInstanceID instance, FFUInt32 index, float value) const;
    bool SetParameterText(FFInstanceID instance, FFUInt32 index, const char* text) const;
    // The bits come back unchanged, so a stored NaN reads back as the same NaN.
    float GetParameter(FFInstanceID instance, FFUInt32 index) const;
    std::optional<std::string> GetParameterText(FFInstanceID instance, FFUInt32 index) const;
    std::optional<std::string> GetParameterDisplay(FFInstanceID instance, FFUInt32 index) const;
    std::optional<std::string> GetParameterDisplayName(FFInstanceID instance, FFUInt32 index) const;
    std::optional<FFUInt32> GetInputStatus(FFInstanceID instance, FFUInt32 input) const;
    // A frame drawn into hostFbo; a source gets no inputs, an effect its input
    // textures.
    bool ProcessOpenGL(FFInstanceID instance, FFUInt32 hostFbo,
                       const std::vector<FFGLTextureStruct>& inputs = {}) const;
    bool Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const;
    bool SetTime(FFInstanceID instance, double time) const;
    bool SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const;
    bool SetHostInfo(FFInstanceID instance, const char* name, const char* version) const;
    bool SetSampleRate(FFInstanceID instance, FFUInt32 rate) const;
    // SDK-built plug-ins answer FF_FAIL even when they did enable the cap.
    bool EnablePluginCap(FFInstanceID instance, FFUInt32 capability) const;

  private:
    FFMixed Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) const {
        return module->Call(code, value, instance);
    }
    FFMixed Call(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr) const {
        return module->Call(code, pointer, instance);
    }
    std::optional<std::string> ReadStringBuffer(FFUInt32 code, FFUInt32 index, FFInstanceID instance) const;

    const Module* module;
};

// Readable names for the type codes, "unknown" for others.
const char* PluginTypeName(FFUInt32 type);
const char* ParameterTypeName(FFUInt32 type);

} // namespace host
