// Background pictures for the live viewer: a PNG or JPEG file decoded to RGBA8
// rows, top row first. Pure: no GL; the compositor uploads the pixels.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools::view {

struct Picture {
    int width = 0;
    int height = 0;
    // 4 bytes per pixel, rows from the top.
    std::vector<unsigned char> pixels;
};

// Decodes by content, not by file name. Grey and palette images come out as
// RGBA too. Returns nullopt with a readable reason for a missing, unreadable,
// truncated or oversized file, and for one that is not a regular file (a FIFO
// would block the viewer forever).
std::optional<Picture> LoadPicture(const std::string& path, std::string* error);

} // namespace tools::view
