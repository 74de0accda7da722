// The viewer's pure geometry: "WxH" sizes, the side-by-side split, how a
// picture covers an area, row flipping for screenshots and their names.
#include "tools/view/ViewLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using tools::common::Rect;
using tools::common::Size;

TEST(ViewLayout, ParseSize) {
    struct Case {
        const char* text;
        std::optional<Size> size;
    };
    const Case cases[] = {
        {"640x360", Size{640, 360}},
        {"1X1", Size{1, 1}},
        {"16384x16384", Size{16384, 16384}},
        {"16385x10", std::nullopt},
        {"0x10", std::nullopt},
        {"10x", std::nullopt},
        {"x10", std::nullopt},
        {"10", std::nullopt},
        {"-5x10", std::nullopt},
        {"10x10x10", std::nullopt},
        {" 10x10", std::nullopt},
        {"10x10 ", std::nullopt},
        {"1e3x10", std::nullopt},
        {"99999999999x1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = tools::common::ParseSize(c.text);
        ASSERT_EQ(got.has_value(), c.size.has_value()) << c.text;
        if (got) {
            EXPECT_TRUE(*got == *c.size) << c.text;
        }
    }
}

TEST(ViewLayout, InstancesShareTheWidthWithoutGapOrOverlap) {
    struct Case {
        Size window;
        int count;
        std::vector<Rect> rects;
    };
    const Case cases[] = {
        {{640, 360}, 1, {{0, 0, 640, 360}}},
        {{640, 360}, 2, {{0, 0, 320, 360}, {320, 0, 320, 360}}},
        {{641, 360}, 2, {{0, 0, 320, 360}, {320, 0, 321, 360}}},
        {{1, 10}, 2, {{0, 0, 0, 10}, {0, 0, 1, 10}}},
        {{0, 0}, 1, {{0, 0, 0, 0}}},
        {{640, 360}, 0, {}},
    };
    for (const Case& c : cases) {
        const auto rects = tools::view::InstanceRects(c.window, c.count);
        ASSERT_EQ(rects.size(), c.rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(rects[i] == c.rects[i])
                << c.window.width << "x" << c.window.height << " rect " << i << ": " << rects[i].x << ","
                << rects[i].y << " " << rects[i].width << "x" << rects[i].height;
    }
}

TEST(ViewLayout, PictureCoversTheAreaAtTheCentre) {
    struct Case {
        Size area, picture;
        tools::view::Cover cover;
    };
    const Case cases[] = {
        // Same aspect: the whole picture.
        {{640, 360}, {1280, 720}, {1, 1, 0, 0}},
        // Wider picture: its middle half.
        {{100, 100}, {200, 100}, {0.5f, 1, 0.25f, 0}},
        // Taller picture: its middle quarter in height.
        {{400, 100}, {100, 100}, {1, 0.25f, 0, 0.375f}},
        // Nothing to cover or nothing to cover with: identity.
        {{0, 100}, {10, 10}, {1, 1, 0, 0}},
        {{100, 100}, {0, 0}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto got = tools::view::CoverPicture(c.area, c.picture);
        EXPECT_FLOAT_EQ(got.scaleX, c.cover.scaleX);
        EXPECT_FLOAT_EQ(got.scaleY, c.cover.scaleY);
        EXPECT_FLOAT_EQ(got.offsetX, c.cover.offsetX);
        EXPECT_FLOAT_EQ(got.offsetY, c.cover.offsetY);
    }
}

TEST(ViewLayout, FlipRowsTurnsTheImageUpsideDown) {
    // Three rows of two pixels; each byte names its row and column.
    std::vector<unsigned char> pixels;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i)
            pixels.push_back(static_cast<unsigned char>(row * 16 + i));
    auto flipped = pixels;
    tools::view::FlipRows(flipped, 2, 3);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(flipped[static_cast<size_t>(row * 8 + i)], (2 - row) * 16 + i);
    // A buffer too short for the size is left alone rather than overrun.
    auto shortBuffer = pixels;
    tools::view::FlipRows(shortBuffer, 2, 4);
    EXPECT_EQ(shortBuffer, pixels);
}

std::set<std::string> taken;
bool Taken(const std::string& name) {
    return taken.count(name) > 0;
}

TEST(ViewLayout, ScreenshotNamesSkipExistingFiles) {
    taken = {};
    EXPECT_EQ(tools::view::NextScreenshotName("shot", Taken), "shot-001.png");
    taken = {"shot-001.png", "shot-002.png", "shot-004.png"};
    EXPECT_EQ(tools::view::NextScreenshotName("shot", Taken), "shot-003.png");
}

} // namespace
