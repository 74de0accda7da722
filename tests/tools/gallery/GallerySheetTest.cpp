// The built-in label font and the contact sheet's layout: every promised
// character has a distinct glyph, text stays inside its clip, tiles and
// labels never overlap and land where the layout says.
#include "tools/gallery/GallerySheet.h"
#include "tools/gallery/GalleryFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string Marks = ".,-:()/'!?_+=%&#";

int Ink(const std::array<std::uint8_t, tools::gallery::GlyphRows>& g) {
    int n = 0;
    for (std::uint8_t row : g)
        for (int c = 0; c < tools::gallery::GlyphWidth; ++c)
            n += (row >> c) & 1;
    return n;
}

TEST(GalleryFont, EveryPromisedCharacterHasItsOwnGlyph) {
    std::set<std::array<std::uint8_t, tools::gallery::GlyphRows>> seen;
    for (char c : Letters + Marks) {
        EXPECT_TRUE(tools::gallery::HasGlyph(c)) << c;
        const auto g = tools::gallery::Glyph(c);
        EXPECT_GT(Ink(g), 0) << c;
        EXPECT_TRUE(seen.insert(g).second) << "'" << c << "' looks like another character";
        for (std::uint8_t row : g)
            EXPECT_LT(row, 1u << tools::gallery::GlyphWidth) << c;
    }
    EXPECT_TRUE(tools::gallery::HasGlyph(' '));
    EXPECT_EQ(Ink(tools::gallery::Glyph(' ')), 0);
}

TEST(GalleryFont, OnlyDescendersUseTheLastRow) {
    for (char c : Letters + Marks) {
        const bool descends = std::strchr("gjpqy,", c) != nullptr;
        EXPECT_EQ(tools::gallery::Glyph(c)[tools::gallery::GlyphRows - 1] != 0, descends) << c;
    }
}

TEST(GalleryFont, UnknownCharactersShowAsQuestionMarks) {
    EXPECT_FALSE(tools::gallery::HasGlyph('~'));
    EXPECT_FALSE(tools::gallery::HasGlyph('\n'));
    EXPECT_EQ(tools::gallery::Glyph('~'), tools::gallery::Glyph('?'));
    EXPECT_EQ(tools::gallery::Glyph('\x80'), tools::gallery::Glyph('?'));
}

host::Image Blank(int w, int h, int channels) {
    host::Image image;
    image.width = w;
    image.height = h;
    image.channels = channels;
    image.pixels.assign(static_cast<size_t>(w) * h * channels, 0);
    return image;
}

TEST(GalleryFont, TextIsDrawnAtScaleAndClipped) {
    EXPECT_EQ(tools::gallery::TextWidth("", 3), 0);
    EXPECT_EQ(tools::gallery::TextWidth("I", 1), 5);
    EXPECT_EQ(tools::gallery::TextWidth("Snow", 2), (4 * 6 - 1) * 2);

    const std::uint8_t ink[3] = {200, 100, 50};
    host::Image image = Blank(40, 20, 4);
    const tools::common::Rect clip{2, 2, 10, 8};
    tools::gallery::DrawText(image, 2, 2, "HHHH", 2, ink, clip);
    int inside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
            const bool lit = p[3] != 0;
            const bool inClip =
                x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
            if (lit) {
                EXPECT_TRUE(inClip) << x << ", " << y;
                EXPECT_EQ(p[0], 200);
                EXPECT_EQ(p[1], 100);
                EXPECT_EQ(p[2], 50);
                ++inside;
            }
        }
    }
    // H's left stem, 2 x 2 blocks, rows 0-3 of the glyph within the 8-pixel clip.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(image.pixels[(2 * 40 + 2) * 4 + 3], 255);
    EXPECT_EQ(image.pixels[(3 * 40 + 3) * 4 + 3], 255);
    EXPECT_EQ(image.pixels[(2 * 40 + 4) * 4 + 3], 0);
}

bool Overlap(const tools::common::Rect& a, const tools::common::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(LayoutSheet, RectsFitAndNeverOverlap) {
    for (auto [w, h, n] : {std::tuple{480, 270, 5}, std::tuple{96, 54, 5}, std::tuple{16, 9, 1}}) {
        const tools::gallery::SheetLayout l = tools::gallery::LayoutSheet(w, h, n);
        std::vector<tools::common::Rect> all = {l.title};
        ASSERT_EQ(l.checkerTiles.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(l.checkerTiles[i].width, w);
            EXPECT_EQ(l.checkerTiles[i].height, h);
            EXPECT_EQ(l.blackTiles[i].width, w);
            EXPECT_GE(l.names[i].height, tools::gallery::GlyphRows * l.scale);
            // Names sit under their tiles.
            EXPECT_EQ(l.names[i].y, l.checkerTiles[i].y + h);
            EXPECT_EQ(l.names[i].x, l.checkerTiles[i].x);
            for (const auto& r : {l.checkerTiles[i], l.blackTiles[i], l.names[i], l.blackNames[i]})
                all.push_back(r);
        }
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_GE(all[i].x, 0);
            EXPECT_GE(all[i].y, 0);
            EXPECT_LE(all[i].x + all[i].width, l.width);
            EXPECT_LE(all[i].y + all[i].height, l.height);
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(Overlap(all[i], all[j])) << w << "x" << h << ": rects " << i << " and " << j;
        }
    }
    EXPECT_EQ(tools::gallery::LayoutSheet(480, 270, 5).scale, 2);
    EXPECT_EQ(tools::gallery::LayoutSheet(96, 54, 5).scale, 1);
}

TEST(ComposeSheet, TilesAndLabelsLandInTheirRects) {
    const tools::gallery::SheetLayout l = tools::gallery::LayoutSheet(20, 10, 2);
    std::vector<tools::gallery::SheetRow> rows(2);
    for (int i = 0; i < 2; ++i) {
        rows[i].name = i ? "Two" : "One";
        rows[i].overChecker = Blank(20, 10, 3);
        rows[i].onBlack = Blank(20, 10, 3);
        std::fill(rows[i].overChecker.pixels.begin(), rows[i].overChecker.pixels.end(), 100 + i);
        std::fill(rows[i].onBlack.pixels.begin(), rows[i].onBlack.pixels.end(), 150 + i);
    }
    const host::Image sheet = tools::gallery::ComposeSheet(l, "Title", rows);
    ASSERT_EQ(sheet.width, l.width);
    ASSERT_EQ(sheet.height, l.height);
    ASSERT_EQ(sheet.channels, 3);
    auto at = [&](int x, int y) { return sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 3]; };
    auto hasInk = [&](const tools::common::Rect& r) {
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                if (at(x, y) == tools::gallery::SheetInk[0])
                    return true;
        return false;
    };
    for (int i = 0; i < 2; ++i) {
        const tools::common::Rect& c = l.checkerTiles[i];
        const tools::common::Rect& b = l.blackTiles[i];
        EXPECT_EQ(at(c.x, c.y), 100 + i);
        EXPECT_EQ(at(c.x + c.width - 1, c.y + c.height - 1), 100 + i);
        EXPECT_EQ(at(b.x, b.y), 150 + i);
        EXPECT_EQ(at(c.x - 1, c.y), tools::gallery::SheetPaper[0]);
        EXPECT_TRUE(hasInk(l.names[i]));
        EXPECT_TRUE(hasInk(l.blackNames[i]));
    }
    EXPECT_TRUE(hasInk(l.title));
}

} // namespace
