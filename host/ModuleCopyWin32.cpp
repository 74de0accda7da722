// The private copy on Windows: the DLL copied under its own name into a new
// folder of the user's temporary folder, removed with the folder when the
// copy is released, after the module is unloaded (Windows keeps a loaded
// DLL's file open). The loader is given the original's folder for the DLLs
// beside it (ModuleWin32.cpp). A crash of the tool leaves the folder behind,
// named ffgl-host-module-*, in the temporary folder.
#include "host/ModuleCopy.h"

#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <vector>

namespace host {

struct ModuleCopy::Held {
    std::wstring folder;
    std::wstring file;
};

namespace {

// A new folder of the temporary folder that no other run shares.
bool MakeFolder(std::wstring* folder, std::string* why) {
    std::vector<wchar_t> temp(MAX_PATH + 2);
    const DWORD length = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (length == 0 || length >= temp.size()) {
        *why = "no temporary folder: " + WindowsErrorText(GetLastError());
        return false;
    }
    const std::wstring base = std::wstring(temp.data(), length) + L"ffgl-host-module-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned n = 0; n < 1000; ++n) {
        *folder = base + std::to_wstring(GetTickCount64() % 1000000 + n);
        if (CreateDirectoryW(folder->c_str(), nullptr))
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    *why = "cannot make a folder in the temporary folder: " + WindowsErrorText(GetLastError());
    return false;
}

} // namespace

std::shared_ptr<const ModuleCopy> ModuleCopy::Make(const std::string& path) {
    std::shared_ptr<ModuleCopy> copy(new ModuleCopy);
    copy->original = path;
    copy->file = path;
    const std::wstring source = FullPath(path);
    const DWORD attributes = GetFileAttributesW(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return copy; // the loader's check says what it is
    auto inPlace = [&](const std::string& reason) {
        copy->note =
            "no private copy: " + reason + "; loaded in place, so it cannot be rebuilt while it runs";
        return copy;
    };
    auto held = std::make_unique<Held>();
    std::string why;
    if (!MakeFolder(&held->folder, &why))
        return inPlace(why);
    const size_t slash = source.find_last_of(L"\\/");
    held->file = held->folder + L"\\" + (slash == std::wstring::npos ? source : source.substr(slash + 1));
    if (!CopyFileW(source.c_str(), held->file.c_str(), TRUE)) {
        why = WindowsErrorText(GetLastError());
        RemoveDirectoryW(held->folder.c_str());
        return inPlace(why);
    }
    copy->file = Utf8(held->file);
    copy->held = std::move(held);
    return copy;
}

ModuleCopy::~ModuleCopy() {
    if (!held)
        return;
    DeleteFileW(held->file.c_str());
    RemoveDirectoryW(held->folder.c_str());
}

} // namespace host
