// Glyph shapes of the credit text and their packing into CreditWords.
// Shapes are drawn for a 5x7 cell with a one-column gap, so strokes are one
// pixel wide and the round letters keep their corners open to read at scale 1.
#include "shaders/CreditGlyphs.h"

#include <cstring>

namespace shaders {

const char CreditText[CreditLength + 1] = "KVQLVIDEO.TEST";

// clang-format off
const std::array<Glyph, 11> GlyphTable = {{
    {'.', "00000"
          "00000"
          "00000"
          "00000"
          "00000"
          "01100"
          "01100"},
    {'D', "11110"
          "10001"
          "10001"
          "10001"
          "10001"
          "10001"
          "11110"},
    {'E', "11111"
          "10000"
          "10000"
          "11110"
          "10000"
          "10000"
          "11111"},
    {'I', "01110"
          "00100"
          "00100"
          "00100"
          "00100"
          "00100"
          "01110"},
    {'K', "10001"
          "10010"
          "10100"
          "11000"
          "10100"
          "10010"
          "10001"},
    {'L', "10000"
          "10000"
          "10000"
          "10000"
          "10000"
          "10000"
          "11111"},
    {'O', "01110"
          "10001"
          "10001"
          "10001"
          "10001"
          "10001"
          "01110"},
    // The tail crosses the bottom-right corner so Q never reads as O.
    {'Q', "01110"
          "10001"
          "10001"
          "10001"
          "10101"
          "10010"
          "01101"},
    {'S', "01111"
          "10000"
          "10000"
          "01110"
          "00001"
          "00001"
          "11110"},
    {'T', "11111"
          "00100"
          "00100"
          "00100"
          "00100"
          "00100"
          "00100"},
    {'V', "10001"
          "10001"
          "10001"
          "10001"
          "10001"
          "01010"
          "00100"},
}};
// clang-format on

const char* FindGlyph(unsigned char code) {
    if (code < '.' || code > 'W')
        return nullptr;
    for (const Glyph& g : GlyphTable)
        if (static_cast<unsigned char>(g.code) == code)
            return g.bits;
    return nullptr;
}

void PackGlyph(const char* bits, std::int32_t out[2]) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    for (int j = 0; bits && j < GlyphBits && bits[j] != '\0'; ++j) {
        if (bits[j] != '1')
            continue;
        if (j < 30)
            low |= 1u << j;
        else
            high |= 1u << (j - 30);
    }
    out[0] = static_cast<std::int32_t>(low);
    out[1] = static_cast<std::int32_t>(high);
}

void PackCreditWords(const char* text, std::int32_t out[CreditWordCount]) {
    bool ended = text == nullptr;
    for (int i = 0; i < CreditLength; ++i) {
        ended = ended || text[i] == '\0';
        PackGlyph(ended ? nullptr : FindGlyph(static_cast<unsigned char>(text[i])), out + 2 * i);
    }
}

} // namespace shaders
