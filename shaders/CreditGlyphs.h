// The credit tag's text, its 5x7 glyph table and the packing of both into the
// 28 CreditWords that the composite shader reads bit by bit as CRB.
// Pure integer work: no GL, callable before any context exists.
#pragma once

#include <array>
#include <cstdint>

namespace shaders {

constexpr int CreditLength = 14;
constexpr int CreditWordCount = 2 * CreditLength;
constexpr int GlyphBits = 35;

// The 14 capitals and dots drawn in the tag, cell i from the left.
extern const char CreditText[CreditLength + 1];

struct Glyph {
    char code;
    // 35 characters, 7 rows of 5 from the top-left; '1' is ink.
    const char* bits;
};

// Exactly the distinct characters of CreditText.
extern const std::array<Glyph, 11> GlyphTable;

// The glyph of a code, or null where the table has none or the code lies
// outside '.'..'W'.
const char* FindGlyph(unsigned char code);

// Bits 0-29 (rows 0-5) go to out[0], bits 30-34 (row 6) to bits 0-4 of out[1].
// A null glyph packs as blank; a glyph text shorter than 35 has no ink past its end.
void PackGlyph(const char* bits, std::int32_t out[2]);

// Packs 14 cells from text. A NUL ends the text early and leaves the
// remaining cells blank, so a short string is never read past its end.
void PackCreditWords(const char* text, std::int32_t out[CreditWordCount]);

} // namespace shaders
