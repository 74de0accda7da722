// Premultiplied GL output to file pixels: straight alpha with exact rounding,
// compositing over black and the checkerboard, and the row flip.
#include "tools/common/FramePicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tools::common::Background;

struct Case {
    std::uint8_t in[4];
    std::uint8_t out[4];
};

TEST(Unpremultiply, NamedCases) {
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{100, 50, 10, 0}, {0, 0, 0, 0}}, // no coverage: colour dropped
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{128, 64, 0, 128}, {255, 128, 0, 128}}, // 127.5 rounds up
        {{1, 2, 3, 3}, {85, 170, 255, 3}},
        {{1, 1, 1, 2}, {128, 128, 128, 2}},
        {{100, 50, 25, 200}, {128, 64, 32, 200}}, // 127.5, 63.75, 31.875
        {{10, 3, 0, 5}, {255, 153, 0, 5}},        // c > a is clamped
        {{0, 0, 0, 1}, {0, 0, 0, 1}},             // black at the faintest alpha
    };
    for (const Case& c : cases) {
        std::uint8_t out[4];
        tools::common::Unpremultiply(c.in, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.out[i]) << "channel " << i << " of (" << int(c.in[0]) << ", " << int(c.in[1])
                                        << ", " << int(c.in[2]) << ", " << int(c.in[3]) << ")";
    }
}

TEST(Unpremultiply, EveryPairRoundsToNearest) {
    for (int a = 1; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const std::uint8_t in[4] = {static_cast<std::uint8_t>(c), 0, 0, static_cast<std::uint8_t>(a)};
            std::uint8_t out[4];
            tools::common::Unpremultiply(in, out);
            const long expected = std::min(255L, std::lround(c * 255.0 / a));
            ASSERT_EQ(out[0], expected) << "c " << c << " a " << a;
            ASSERT_EQ(out[3], a);
        }
    }
}

TEST(Over, EveryPairRoundsToNearest) {
    for (int grey : {0, int(tools::common::CheckerDark), int(tools::common::CheckerLight), 255})
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c <= a; ++c)
                ASSERT_EQ(tools::common::Over(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a),
                                              static_cast<std::uint8_t>(grey)),
                          std::lround((c * 255.0 + grey * (255.0 - a)) / 255.0))
                    << "c " << c << " a " << a << " grey " << grey;
}

// Two rows of two pixels, bottom row first as glReadPixels gives them.
const std::vector<std::uint8_t> Readback = {
    10, 20, 30, 255, 0,   0,   0,   0,   // bottom row: opaque, empty
    64, 0,  0,  128, 200, 200, 200, 200, // top row: half red, opaque-ish grey
};

TEST(FramePicture, TransparentFlipsRowsAndUnpremultiplies) {
    const host::Image image = tools::common::FramePicture(Readback, 2, 2, Background::Transparent);
    ASSERT_EQ(image.channels, 4);
    const std::vector<std::uint8_t> expected = {
        128, 0,  0,  128, 255, 255, 255, 200, // top row first now
        10,  20, 30, 255, 0,   0,   0,   0,   // then the bottom row
    };
    EXPECT_EQ(image.pixels, expected);
}

TEST(FramePicture, BlackIsThePremultipliedColour) {
    const host::Image image = tools::common::FramePicture(Readback, 2, 2, Background::Black);
    ASSERT_EQ(image.channels, 3);
    const std::vector<std::uint8_t> expected = {64, 0, 0, 200, 200, 200, 10, 20, 30, 0, 0, 0};
    EXPECT_EQ(image.pixels, expected);
}

TEST(FramePicture, CheckerShowsThroughTransparentPixels) {
    // 1-pixel squares: top-left dark, top-right light, bottom-left light.
    const host::Image image = tools::common::FramePicture(Readback, 2, 2, Background::Checkerboard, 1);
    ASSERT_EQ(image.channels, 3);
    const std::uint8_t halfRed = tools::common::Over(64, 128, tools::common::CheckerDark);
    const std::uint8_t halfDark = tools::common::Over(0, 128, tools::common::CheckerDark);
    const std::uint8_t greyOverLight = tools::common::Over(200, 200, tools::common::CheckerLight);
    const std::vector<std::uint8_t> expected = {
        halfRed,
        halfDark,
        halfDark,
        greyOverLight,
        greyOverLight,
        greyOverLight,
        10,
        20,
        30,
        tools::common::CheckerDark,
        tools::common::CheckerDark,
        tools::common::CheckerDark,
    };
    EXPECT_EQ(image.pixels, expected);
    EXPECT_NE(tools::common::CheckerAt(0, 0, 16), tools::common::CheckerAt(16, 0, 16));
    EXPECT_EQ(tools::common::CheckerAt(0, 0, 16), tools::common::CheckerAt(15, 15, 16));
    EXPECT_EQ(tools::common::CheckerAt(0, 0, 16), tools::common::CheckerAt(16, 16, 16));
}

} // namespace
