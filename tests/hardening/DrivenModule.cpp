// host::Module keeps its handle to itself; a second dlopen of the same path
// with RTLD_NOLOAD finds the loaded copy for the clock's export, and the
// matching dlclose gives that reference back at once.
#include "DrivenModule.h"

#include <dlfcn.h>

namespace hardening {

std::unique_ptr<DrivenModule> DrivenModule::Load(std::string* error) {
    std::unique_ptr<DrivenModule> made(new DrivenModule);
    made->module = host::Module::Load(DRIVEN_MODULE, error);
    if (!made->module)
        return nullptr;
    void* handle = dlopen(DRIVEN_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle) {
        made->setClock = reinterpret_cast<void (*)(std::int64_t)>(dlsym(handle, "ZelDrivenClockSet"));
        dlclose(handle);
    }
    if (!made->setClock) {
        if (error)
            *error = std::string(DRIVEN_MODULE) + " has no ZelDrivenClockSet export";
        return nullptr;
    }
    made->plugin = std::make_unique<host::Plugin>(*made->module);
    made->setClock(0);
    return made;
}

void DrivenModule::Advance(std::int64_t ns) {
    now += ns;
    setClock(now);
}

} // namespace hardening
