// The contact sheet of `ffgl-host gallery`: one row per look, the look over a
// checkerboard (its transparency) beside the look on black, the name under
// each pair, a title on top. Pure layout and pixel copying, no GL.
#pragma once

#include "host/Png.h"
#include "tools/gallery/GalleryFont.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools::gallery {

constexpr std::uint8_t SheetPaper[3] = {20, 20, 20};
constexpr std::uint8_t SheetInk[3] = {235, 235, 235};

struct SheetLayout {
    int width = 0;
    int height = 0;
    // Font pixels per picture pixel.
    int scale = 1;
    common::Rect title;
    // The settings under the title; empty when there are none to show.
    common::Rect settings;
    // One of each per look, top to bottom.
    std::vector<common::Rect> checkerTiles;
    std::vector<common::Rect> blackTiles;
    std::vector<common::Rect> names;      // under the checker tile
    std::vector<common::Rect> blackNames; // under the black tile
};

// A settings line under the title when settingsLine is true; without it the
// sheet is the title and the rows.
SheetLayout LayoutSheet(int tileWidth, int tileHeight, int looks, bool settingsLine = false);

struct SheetRow {
    std::string name;
    host::Image overChecker; // opaque RGB, tile size
    host::Image onBlack;     // opaque RGB, tile size
};

// RGB; tiles of another size than the layout's are skipped.
host::Image ComposeSheet(const SheetLayout& layout, const std::string& title,
                         const std::vector<SheetRow>& rows, const std::string& settings = "");

} // namespace tools::gallery
