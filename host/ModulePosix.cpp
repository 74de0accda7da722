// dlopen-based module loading. RTLD_LOCAL keeps the plug-in's symbols out of
// the global namespace, as a host that loads many plug-ins must.
#include "host/Module.h"

#include "host/ModuleCheck.h"

#include <dlfcn.h>

namespace host {

namespace {

std::string DlError() {
    const char* why = dlerror();
    return why ? why : "unknown error";
}

// The loader's messages name the file it opened: the user knows the original.
std::string NamingOriginal(std::string text, const ModuleCopy& copy) {
    if (copy.IsCopy())
        for (size_t at = 0; (at = text.find(copy.File(), at)) != std::string::npos;
             at += copy.Original().size())
            text.replace(at, copy.File().size(), copy.Original());
    return text;
}

void Unload(std::vector<void*>* handles) {
    for (auto h = handles->rbegin(); h != handles->rend(); ++h)
        dlclose(*h);
    handles->clear();
}

// Each by full path, so that the copy's needs meet them by their SONAME. One
// may need another: rounds until every one loaded or a round loads none.
bool LoadDependencies(const ModuleCopy& copy, std::vector<void*>* handles, std::string* why) {
    std::vector<std::string> left = copy.Dependencies();
    while (!left.empty()) {
        std::vector<std::string> failed;
        for (const std::string& file : left) {
            if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
                handles->push_back(handle);
            else {
                *why = DlError();
                failed.push_back(file);
            }
        }
        if (failed.size() == left.size()) {
            Unload(handles);
            return false;
        }
        left.swap(failed);
    }
    return true;
}

} // namespace

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    return Load(ModuleCopy::Existing(path, path), error);
}

std::unique_ptr<Module> Module::Load(std::shared_ptr<const ModuleCopy> copy, std::string* error) {
    const std::string& path = copy->Original();
    // A bare file name would send dlopen searching the library path; a host
    // given a file means that file.
    const std::string file = copy->File().find('/') == std::string::npos ? "./" + copy->File() : copy->File();
    std::string why;
    if (!CheckModuleFile(file, &why)) {
        if (error)
            *error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    std::vector<void*> dependencies;
    if (!LoadDependencies(*copy, &dependencies, &why)) {
        if (error)
            *error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = "cannot load " + path + ": " + NamingOriginal(DlError(), *copy);
        Unload(&dependencies);
        return nullptr;
    }
    void* entry = dlsym(handle, "plugMain");
    void* logEntry = dlsym(handle, "SetLogCallback");
    std::unique_ptr<Module> module = FromEntries(
        handle, {entry, logEntry, entry && IsCodeAddress(entry), logEntry && IsCodeAddress(logEntry)}, path,
        error);
    if (!module) {
        dlclose(handle);
        Unload(&dependencies);
        return nullptr;
    }
    module->dependencies = std::move(dependencies);
    module->copy = std::move(copy);
    return module;
}

Module::~Module() {
    if (handle)
        dlclose(handle);
    Unload(&dependencies);
}

} // namespace host
