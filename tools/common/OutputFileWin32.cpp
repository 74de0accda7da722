// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses an existing name on
// every Windows file system, FAT included.
#include "tools/common/OutputFile.h"

#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <cerrno>

namespace tools::common::output {

namespace fs = std::filesystem;

int CreateNew(const fs::path& file) {
    const HANDLE h =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? EEXIST
               : code == ERROR_PATH_NOT_FOUND                            ? ENOENT
               : code == ERROR_ACCESS_DENIED                             ? EACCES
                                                                         : EIO;
    }
    CloseHandle(h);
    return 0;
}

Claim RenameNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return Claim::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        return Claim::Taken;
    // The system's text in UTF-8: std::system_category's comes in the ANSI
    // code page, which a German or Japanese Windows fills with more than ASCII.
    *error = host::WindowsErrorText(code);
    return Claim::Failed;
}

} // namespace tools::common::output
