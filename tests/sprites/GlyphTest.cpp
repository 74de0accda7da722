// Credit glyph table and packing: which codes get ink, where the bits land in
// the two words of a cell, and that the shader's reading rule gets the glyph back.
#include "shaders/CreditGlyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

using shaders::CreditLength;
using shaders::CreditText;
using shaders::CreditWordCount;

std::array<std::int32_t, CreditWordCount> Pack(const std::string& text) {
    std::array<std::int32_t, CreditWordCount> words;
    words.fill(-1);
    shaders::PackCreditWords(text.c_str(), words.data());
    return words;
}

// Glyph bit b of cell ci by the composite shader's reading rule.
int ReadBit(const std::array<std::int32_t, CreditWordCount>& words, int ci, int b) {
    const std::int32_t w = b < 30 ? words[ci * 2] : words[ci * 2 + 1];
    return (w >> (b < 30 ? b : b - 30)) & 1;
}

TEST(CreditGlyphs, CreditTextIsFourteenCharactersFromTheAllowedSet) {
    ASSERT_EQ(std::strlen(CreditText), static_cast<size_t>(CreditLength));
    for (int i = 0; i < CreditLength; ++i) {
        const char ch = CreditText[i];
        EXPECT_TRUE((ch >= 'A' && ch <= 'W') || ch == '.') << "cell " << i << " '" << ch << "'";
    }
}

TEST(CreditGlyphs, TableHoldsExactlyTheDistinctCharactersOfTheText) {
    std::set<char> inText(CreditText, CreditText + CreditLength);
    std::set<char> inTable;
    for (const shaders::Glyph& g : shaders::GlyphTable) {
        EXPECT_TRUE(inTable.insert(g.code).second) << "duplicate glyph '" << g.code << "'";
        EXPECT_GE(g.code, '.');
        EXPECT_LE(g.code, 'W');
        ASSERT_EQ(std::strlen(g.bits), static_cast<size_t>(shaders::GlyphBits)) << g.code;
        EXPECT_EQ(std::strspn(g.bits, "01"), static_cast<size_t>(shaders::GlyphBits)) << g.code;
    }
    EXPECT_EQ(inTable, inText);
}

TEST(CreditGlyphs, GlyphsAreDistinctAndInked) {
    std::set<std::string> shapes;
    for (const shaders::Glyph& g : shaders::GlyphTable) {
        EXPECT_TRUE(shapes.insert(g.bits).second) << "'" << g.code << "' repeats another glyph";
        EXPECT_NE(std::string(g.bits).find('1'), std::string::npos) << g.code;
    }
}

TEST(CreditGlyphs, EveryCellOfTheCreditTextGetsItsGlyphBackThroughTheReadingRule) {
    const auto words = Pack(CreditText);
    for (int ci = 0; ci < CreditLength; ++ci) {
        const char* glyph = shaders::FindGlyph(static_cast<unsigned char>(CreditText[ci]));
        ASSERT_NE(glyph, nullptr) << "no glyph for '" << CreditText[ci] << "'";
        for (int b = 0; b < shaders::GlyphBits; ++b)
            EXPECT_EQ(ReadBit(words, ci, b), glyph[b] == '1' ? 1 : 0) << "cell " << ci << " bit " << b;
    }
}

TEST(CreditGlyphs, WordsKeepTheirUnusedBitsClear) {
    const auto words = Pack(CreditText);
    for (int i = 0; i < CreditWordCount; ++i) {
        const auto w = static_cast<std::uint32_t>(words[i]);
        if (i % 2 == 0)
            EXPECT_EQ(w & 0xC0000000u, 0u) << "word " << i;
        else
            EXPECT_EQ(w & ~0x1Fu, 0u) << "word " << i;
    }
}

// Codes outside '.'..'W' and codes inside it without a glyph both leave the cell
// blank; the neighbouring cells keep their glyphs.
TEST(CreditGlyphs, CodesWithoutGlyphGiveBlankCells) {
    const unsigned char codes[] = {' ', '-', '\0' + 1, 'a', 'z', 'X', 'Z', '~', 0x80, 0xFF, // outside
                                   '0', '9', '/',      'A', 'W', 'M'}; // inside, no glyph
    const auto reference = Pack(CreditText);
    for (unsigned char code : codes) {
        std::string text = CreditText;
        text[5] = static_cast<char>(code);
        const auto words = Pack(text);
        EXPECT_EQ(words[10], 0) << "code " << int(code);
        EXPECT_EQ(words[11], 0) << "code " << int(code);
        for (int i = 0; i < CreditWordCount; ++i) {
            if (i != 10 && i != 11) {
                EXPECT_EQ(words[i], reference[i]) << "code " << int(code) << " word " << i;
            }
        }
    }
}

TEST(CreditGlyphs, EmptyBottomRowGivesZeroSecondWord) {
    const char* topHeavy = "11111"
                           "00100"
                           "00100"
                           "00100"
                           "00100"
                           "00100"
                           "00000";
    std::int32_t words[2] = {-1, -1};
    shaders::PackGlyph(topHeavy, words);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[0], 0x1F | (1 << 7) | (1 << 12) | (1 << 17) | (1 << 22) | (1 << 27));
}

TEST(CreditGlyphs, BitsLandWhereTheLayoutPutsThem) {
    struct Case {
        int bit;
        std::int32_t low;
        std::int32_t high;
    };
    const Case cases[] = {{0, 1, 0},        {4, 1 << 4, 0}, {5, 1 << 5, 0},
                          {29, 1 << 29, 0}, {30, 0, 1},     {34, 0, 1 << 4}};
    for (const Case& c : cases) {
        std::string glyph(35, '0');
        glyph[c.bit] = '1';
        std::int32_t words[2] = {-1, -1};
        shaders::PackGlyph(glyph.c_str(), words);
        EXPECT_EQ(words[0], c.low) << "bit " << c.bit;
        EXPECT_EQ(words[1], c.high) << "bit " << c.bit;
    }
}

TEST(CreditGlyphs, OnlyOneMeansInk) {
    std::int32_t words[2] = {-1, -1};
    shaders::PackGlyph("2x1 #.\x01", words);
    EXPECT_EQ(words[0], 1 << 2);
    EXPECT_EQ(words[1], 0);
}

// A text shorter than 14 ends at its NUL: the cells after it are blank and
// nothing past the string is read (ASan builds would flag it).
TEST(CreditGlyphs, ShortTextLeavesTheRestBlank) {
    // Exactly three bytes on the heap, so an over-read is caught by ASan.
    std::unique_ptr<char[]> text(new char[3]{'K', 'V', '\0'});
    std::array<std::int32_t, CreditWordCount> words;
    words.fill(-1);
    shaders::PackCreditWords(text.get(), words.data());
    const auto full = Pack(CreditText);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(words[i], full[i]) << "word " << i;
    for (int i = 4; i < CreditWordCount; ++i)
        EXPECT_EQ(words[i], 0) << "word " << i;
}

} // namespace
