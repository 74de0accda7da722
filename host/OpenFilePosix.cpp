// The name's bytes are the file's name.
#include "host/OpenFile.h"

namespace host {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace host
