// PNG files for rendered frames and contact sheets: 8-bit RGB or RGBA images
// held top row first, written and read with stb. No GL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Image {
    int width = 0;
    int height = 0;
    // 3 (RGB) or 4 (RGBA, straight alpha as PNG defines it).
    int channels = 4;
    // width * height * channels bytes, the top row first.
    std::vector<std::uint8_t> pixels;
};

// Paths are UTF-8. fast trades file size for speed (frame sequences). An image whose every
// pixel is grey is stored as grey (with alpha), which reads back the same. On
// failure returns false with the reason, and any partly written file is removed.
bool WritePng(const std::string& path, const Image& image, std::string* error, bool fast = false);

// Any PNG, converted to 8-bit RGBA.
std::optional<Image> ReadPng(const std::string& path, std::string* error);

} // namespace host
