// Sizes follow the tile height, so a sheet of small test tiles and the README's
// sheet share one layout rule.
#include "tools/gallery/GallerySheet.h"

#include <algorithm>
#include <cstring>

namespace tools::gallery {

namespace {

void Blit(host::Image& sheet, const common::Rect& at, const host::Image& tile) {
    if (tile.width != at.width || tile.height != at.height || tile.channels != 3)
        return;
    for (int y = 0; y < tile.height; ++y)
        std::memcpy(sheet.pixels.data() + (static_cast<size_t>(at.y + y) * sheet.width + at.x) * 3,
                    tile.pixels.data() + static_cast<size_t>(y) * tile.width * 3,
                    static_cast<size_t>(tile.width) * 3);
}

void Label(host::Image& sheet, const common::Rect& at, const std::string& text, int scale) {
    // Vertically centred on the capitals, left-aligned with the tile.
    const int y = at.y + (at.height - 7 * scale) / 2;
    DrawText(sheet, at.x, y, text, scale, SheetInk, at);
}

} // namespace

SheetLayout LayoutSheet(int tileWidth, int tileHeight, int looks, bool settingsLine) {
    SheetLayout l;
    l.scale = std::max(1, tileHeight / 100);
    const int margin = std::max(4, tileHeight / 20);
    const int labelHeight = GlyphRows * l.scale + margin;
    l.width = 3 * margin + 2 * tileWidth;
    l.title = {margin, margin, l.width - 2 * margin, labelHeight};
    int y = l.title.y + l.title.height + margin / 2;
    if (settingsLine) {
        l.settings = {margin, l.title.y + l.title.height, l.title.width, labelHeight};
        y += labelHeight;
    }
    for (int i = 0; i < looks; ++i) {
        l.checkerTiles.push_back({margin, y, tileWidth, tileHeight});
        l.blackTiles.push_back({2 * margin + tileWidth, y, tileWidth, tileHeight});
        l.names.push_back({margin, y + tileHeight, tileWidth, labelHeight});
        l.blackNames.push_back({2 * margin + tileWidth, y + tileHeight, tileWidth, labelHeight});
        y += tileHeight + labelHeight + margin;
    }
    l.height = y;
    return l;
}

host::Image ComposeSheet(const SheetLayout& layout, const std::string& title,
                         const std::vector<SheetRow>& rows, const std::string& settings) {
    host::Image sheet;
    sheet.width = layout.width;
    sheet.height = layout.height;
    sheet.channels = 3;
    sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height * 3);
    for (size_t i = 0; i < sheet.pixels.size(); i += 3)
        std::memcpy(&sheet.pixels[i], SheetPaper, 3);
    Label(sheet, layout.title, title, layout.scale);
    if (layout.settings.height > 0)
        Label(sheet, layout.settings, settings, layout.scale);
    for (size_t i = 0; i < rows.size() && i < layout.checkerTiles.size(); ++i) {
        Blit(sheet, layout.checkerTiles[i], rows[i].overChecker);
        Blit(sheet, layout.blackTiles[i], rows[i].onBlack);
        Label(sheet, layout.names[i], rows[i].name, layout.scale);
        Label(sheet, layout.blackNames[i], "on black", layout.scale);
    }
    return sheet;
}

} // namespace tools::gallery
