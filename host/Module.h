// Loads an FFGL plug-in module (any FFGL 2.x plug-in, not only ours) and calls
// its plugMain. Owns the library handle; unloads it on destruction.
#pragma once

#include "ffgl/FFGL.h"

#include <memory>
#include <string>

namespace host {

class Module {
  public:
    // dlopen with local symbols (LoadLibrary on Windows), then resolve
    // plugMain (and SetLogCallback if present). Returns null with a readable
    // reason on failure.
    static std::unique_ptr<Module> Load(const std::string& path, std::string* error);
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The raw entry point: every other call goes through here.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
    FFMixed Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr) const;
    FFMixed Call(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr) const;

    bool HasSetLogCallback() const { return setLogCallback != nullptr; }
    void SetLogCallback(LogCallbackFn callback) const;
    const std::string& Path() const { return path; }

  private:
    Module() = default;
    // The entry points a platform's loader found, and whether each is code.
    struct Entries {
        void* plugMain = nullptr;
        void* setLogCallback = nullptr;
        bool plugMainIsCode = false;
        bool setLogCallbackIsCode = false;
    };
    // The loaded library as a module, or null with the reason when its entry
    // points do not make it an FFGL plug-in; then the caller unloads it.
    static std::unique_ptr<Module> FromEntries(void* handle, const Entries& entries, const std::string& path,
                                               std::string* error);
    void* handle = nullptr;
    PlugMainFn plugMain = nullptr;
    SetLogCallbackFn setLogCallback = nullptr;
    std::string path;
};

// Pointer results: null and the FF_FAIL pattern both mean "no value".
bool IsFailedPointer(FFMixed result);

} // namespace host
