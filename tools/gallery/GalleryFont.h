// A tiny built-in bitmap font for labels drawn into pictures: 5 x 7 glyphs
// (one row more for descenders) for A-Z, a-z, 0-9, space and common marks.
// Pure: draws into host::Image pixels, no GL, no files.
#pragma once

#include "host/Png.h"
#include "tools/common/Rect.h"

#include <array>
#include <cstdint>
#include <string>

namespace tools::gallery {

constexpr int GlyphWidth = 5;
constexpr int GlyphRows = 8;
// A cell is one column wider than its glyph: the gap between characters.
constexpr int CellWidth = GlyphWidth + 1;

// Row r (0 at the top), bit 4 - c for column c. Characters without a glyph
// come back as the glyph of '?'.
std::array<std::uint8_t, GlyphRows> Glyph(char c);
bool HasGlyph(char c);

// Width in pixels of text at this scale, without the gap after the last cell.
int TextWidth(const std::string& text, int scale);

// Each font pixel an scale x scale block of colour, from the top-left corner
// (x, y), clipped to clip and to the image. RGB or RGBA images; alpha is
// made opaque where ink lands.
void DrawText(host::Image& image, int x, int y, const std::string& text, int scale, const std::uint8_t rgb[3],
              const common::Rect& clip);

} // namespace tools::gallery
