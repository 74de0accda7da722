// LoadLibrary-based module loading, the Windows counterpart of ModulePosix.cpp.
// A DLL's exports are private to whoever asks GetProcAddress, so plug-ins
// loaded side by side never see each other's symbols.
#include "host/Module.h"

#include "host/ModuleCheck.h"
#include "host/WindowsTextWin32.h"

#include <windows.h>

namespace host {

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    // A bare or relative name means a file from the working folder, never one
    // on the DLL search path; LOAD_WITH_ALTERED_SEARCH_PATH wants a full path too.
    const std::wstring file = FullPath(path);
    std::string checked;
    if (!CheckModuleFile(Utf8(file), &checked)) {
        if (error)
            *error = "cannot load " + path + ": " + checked;
        return nullptr;
    }
    // No "cannot find" dialog box: a failure is reported, not shown.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const std::string why = handle ? std::string() : WindowsErrorText(GetLastError());
    SetThreadErrorMode(oldMode, nullptr);
    if (!handle) {
        if (error)
            *error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    auto* entry = reinterpret_cast<void*>(GetProcAddress(handle, "plugMain"));
    auto* logEntry = reinterpret_cast<void*>(GetProcAddress(handle, "SetLogCallback"));
    std::unique_ptr<Module> module = FromEntries(
        handle, {entry, logEntry, entry && IsCodeAddress(entry), logEntry && IsCodeAddress(logEntry)}, path,
        error);
    if (!module)
        FreeLibrary(handle);
    return module;
}

Module::~Module() {
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}

} // namespace host
