// Loads an FFGL plug-in module (any FFGL 2.x plug-in, not only ours) and calls
// its plugMain. Owns the library handle; unloads it on destruction.
#pragma once

#include "ffgl/FFGL.h"
#include "host/ModuleCopy.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

class Module {
  public:
    // dlopen with local symbols (LoadLibrary on Windows), then resolve
    // plugMain (and SetLogCallback if present). Returns null with a readable
    // reason on failure. Maps the file in place: a host that lets the file
    // change under it (a rebuild) loads a ModuleCopy instead.
    static std::unique_ptr<Module> Load(const std::string& path, std::string* error);
    // The same for a copy (made, and probed, before): its dependencies first,
    // then the copy, which the module keeps until it is unloaded. Messages
    // and Path() name the original.
    static std::unique_ptr<Module> Load(std::shared_ptr<const ModuleCopy> copy, std::string* error);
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
    // The file the loader mapped: the copy's, which the process's own
    // look-ups by file (the offline clock's) must use.
    const std::string& LoadedFile() const { return copy->File(); }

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
    // The copy's dependencies, unloaded after the module; the copy is
    // released last.
    std::vector<void*> dependencies;
    std::shared_ptr<const ModuleCopy> copy;
    PlugMainFn plugMain = nullptr;
    SetLogCallbackFn setLogCallback = nullptr;
    std::string path;
};

// Pointer results: null and the FF_FAIL pattern both mean "no value".
bool IsFailedPointer(FFMixed result);

} // namespace host
