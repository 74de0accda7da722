// dlopen-based module loading. RTLD_LOCAL keeps the plug-in's symbols out of
// the global namespace, as a host that loads many plug-ins must.
#include "host/Module.h"

#include <dlfcn.h>

namespace host {

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    // A bare file name would send dlopen searching the library path; a host
    // given a file means that file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* why = dlerror();
            *error = "cannot load " + path + ": " + (why ? why : "unknown error");
        }
        return nullptr;
    }
    auto plugMain = reinterpret_cast<PlugMainFn>(dlsym(handle, "plugMain"));
    if (!plugMain) {
        if (error)
            *error = path + " is not an FFGL plug-in: it exports no plugMain";
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module);
    module->handle = handle;
    module->plugMain = plugMain;
    module->setLogCallback = reinterpret_cast<SetLogCallbackFn>(dlsym(handle, "SetLogCallback"));
    module->path = path;
    return module;
}

Module::~Module() {
    if (handle)
        dlclose(handle);
}

} // namespace host
