// LoadLibrary-based module loading, the Windows counterpart of ModulePosix.cpp.
// A DLL's exports are private to whoever asks GetProcAddress, so plug-ins
// loaded side by side never see each other's symbols. A copy's DLLs are
// found in the original's folder, as the original's are.
#include "host/Module.h"

#include "host/ModuleCheck.h"
#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <vector>

namespace host {

namespace {

// Where the DLLs beside the original are found for a copy: the original's
// folder, set as the DLL folder for the load (after the copy's own folder,
// before the system's) and given back as it was.
class OriginalFolder {
  public:
    explicit OriginalFolder(const ModuleCopy& copy) {
        if (!copy.IsCopy())
            return;
        const std::wstring original = FullPath(copy.Original());
        const size_t slash = original.find_last_of(L"\\/");
        if (slash == std::wstring::npos)
            return;
        std::vector<wchar_t> old(32768);
        const DWORD length = GetDllDirectoryW(static_cast<DWORD>(old.size()), old.data());
        previous = std::wstring(old.data(), length < old.size() ? length : 0);
        set = SetDllDirectoryW(original.substr(0, slash).c_str()) != 0;
    }
    ~OriginalFolder() {
        if (set)
            SetDllDirectoryW(previous.empty() ? nullptr : previous.c_str());
    }
    OriginalFolder(const OriginalFolder&) = delete;
    OriginalFolder& operator=(const OriginalFolder&) = delete;

  private:
    std::wstring previous;
    bool set = false;
};

// The system's message does not name the file; the original is named by the caller.
HMODULE LoadLibraryFor(const ModuleCopy& copy, const std::wstring& file, std::string* why) {
    const OriginalFolder folder(copy);
    // No "cannot find" dialog box: a failure is reported, not shown.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    *why = handle ? std::string() : WindowsErrorText(GetLastError());
    SetThreadErrorMode(oldMode, nullptr);
    return handle;
}

} // namespace

std::unique_ptr<Module> Module::Load(const std::string& path, std::string* error) {
    return Load(ModuleCopy::Existing(path, path), error);
}

std::unique_ptr<Module> Module::Load(std::shared_ptr<const ModuleCopy> copy, std::string* error) {
    const std::string& path = copy->Original();
    // A bare or relative name means a file from the working folder, never one
    // on the DLL search path; LOAD_WITH_ALTERED_SEARCH_PATH wants a full path too.
    const std::wstring file = FullPath(copy->File());
    std::string checked;
    if (!CheckModuleFile(Utf8(file), &checked)) {
        if (error)
            *error = "cannot load " + path + ": " + checked;
        return nullptr;
    }
    std::string why;
    HMODULE handle = LoadLibraryFor(*copy, file, &why);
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
    if (!module) {
        FreeLibrary(handle);
        return nullptr;
    }
    module->copy = std::move(copy);
    return module;
}

Module::~Module() {
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}

} // namespace host
