// fopen for a name in UTF-8 on every system: on Windows the C runtime's fopen
// reads the name in the ANSI code page, so it goes through _wfopen there.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// std::fopen's modes and results (null with errno set).
std::FILE* OpenFile(const std::string& path, const char* mode);

} // namespace host
