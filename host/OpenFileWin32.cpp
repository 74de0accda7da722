#include "host/OpenFile.h"

#include "host/WindowsTextWin32.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Utf16(path).c_str(), Utf16(mode).c_str());
}

} // namespace host
