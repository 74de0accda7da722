// dlopen-based module loading. RTLD_LOCAL keeps the plug-in's symbols out of
// the global namespace, as a host that loads many plug-ins must.
#include "host/Module.h"

#include "host/ElfCheck.h"

#include <dlfcn.h>

namespace host {

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    // A bare file name would send dlopen searching the library path; a host
    // given a file means that file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    std::string why;
    if (!CheckElfModule(file, &why)) {
        if (error)
            *error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* why = dlerror();
            *error = "cannot load " + path + ": " + (why ? why : "unknown error");
        }
        return nullptr;
    }
    void* entry = dlsym(handle, "plugMain");
    void* logEntry = dlsym(handle, "SetLogCallback");
    const char* refusal = !entry                                    ? "it exports no plugMain"
                          : !IsFunctionSymbol(entry)                ? "its plugMain is not a function"
                          : logEntry && !IsFunctionSymbol(logEntry) ? "its SetLogCallback is not a function"
                                                                    : nullptr;
    if (refusal) {
        if (error)
            *error = path + " is not an FFGL plug-in: " + refusal;
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module);
    module->handle = handle;
    module->plugMain = reinterpret_cast<PlugMainFn>(entry);
    module->setLogCallback = reinterpret_cast<SetLogCallbackFn>(logEntry);
    module->path = path;
    return module;
}

Module::~Module() {
    if (handle)
        dlclose(handle);
}

FFMixed Module::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    return plugMain(code, input, instance);
}

FFMixed Module::Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance) const {
    FFMixed input;
    input.PointerValue = nullptr; // zero the whole union before setting the low half
    input.UIntValue = value;
    return plugMain(code, input, instance);
}

FFMixed Module::Call(FFUInt32 code, const void* pointer, FFInstanceID instance) const {
    FFMixed input;
    input.PointerValue = const_cast<void*>(pointer);
    return plugMain(code, input, instance);
}

void Module::SetLogCallback(LogCallbackFn callback) const {
    if (setLogCallback)
        setLogCallback(callback);
}

bool IsFailedPointer(FFMixed result) {
    auto bits = reinterpret_cast<std::uintptr_t>(result.PointerValue);
    return bits == 0 || bits == 0xFFFFFFFFu;
}

} // namespace host
