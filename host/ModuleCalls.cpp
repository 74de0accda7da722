// The calls through a loaded module's entry points, the same on every platform.
#include "host/Module.h"

namespace host {

std::unique_ptr<Module> Module::FromEntries(void* handle, const Entries& entries, const std::string& path,
                                            std::string* error) {
    const char* refusal = !entries.plugMain         ? "it exports no plugMain"
                          : !entries.plugMainIsCode ? "its plugMain is not a function"
                          : entries.setLogCallback && !entries.setLogCallbackIsCode
                              ? "its SetLogCallback is not a function"
                              : nullptr;
    if (refusal) {
        if (error)
            *error = path + " is not an FFGL plug-in: " + refusal;
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module);
    module->handle = handle;
    module->plugMain = reinterpret_cast<PlugMainFn>(entries.plugMain);
    module->setLogCallback = reinterpret_cast<SetLogCallbackFn>(entries.setLogCallback);
    module->path = path;
    return module;
}

FFMixed Module::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    return plugMain(code, input, instance);
}

FFMixed Module::Call(FFUInt32 code, FFUInt32 value, FFInstanceID instance) const {
    const FFMixed input = MixedValue(value);
    return plugMain(code, input, instance);
}

FFMixed Module::Call(FFUInt32 code, const void* pointer, FFInstanceID instance) const {
    const FFMixed input = MixedPointer(pointer);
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
