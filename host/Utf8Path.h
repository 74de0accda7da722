// std::filesystem::path from and to the UTF-8 that every name is kept in here.
// A path made straight from a std::string reads it in the ANSI code page on
// Windows (libstdc++ and the C runtime's locale), which mangles "Jürgen" and
// loses "東京"; u8path reads UTF-8 everywhere, and is the bytes as they are on
// Linux and macOS.
#pragma once

#include <filesystem>
#include <string>

namespace host {

inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::u8path(utf8);
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    return path.u8string();
}

} // namespace host
