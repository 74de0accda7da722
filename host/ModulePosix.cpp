// dlopen-based module loading. RTLD_LOCAL keeps the plug-in's symbols out of
// the global namespace, as a host that loads many plug-ins must.
#include "host/Module.h"

#include "host/ModuleCheck.h"

#include <dlfcn.h>

namespace host {

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    // A bare file name would send dlopen searching the library path; a host
    // given a file means that file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    std::string why;
    if (!CheckModuleFile(file, &why)) {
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
    std::unique_ptr<Module> module = FromEntries(
        handle, {entry, logEntry, entry && IsCodeAddress(entry), logEntry && IsCodeAddress(logEntry)}, path,
        error);
    if (!module)
        dlclose(handle);
    return module;
}

Module::~Module() {
    if (handle)
        dlclose(handle);
}

} // namespace host
