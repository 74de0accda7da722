// Writes 8-bit RGBA pictures for people to look at; tests never read them back.
// Plain files through libpng, no GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// rgba: width * height * 4 bytes, top row first. Creates the folder if needed.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

} // namespace pictures
