// PNG files as render and gallery write them: every pixel reads back, grey
// pictures are stored as grey, failures say so and leave no file behind.
#include "host/Png.h"
#include "tests/tools/ScratchTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

host::Image Pattern(int channels, bool grey) {
    host::Image image;
    image.width = 7;
    image.height = 5;
    image.channels = channels;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 37 + y * 11);
            image.pixels.push_back(v);
            image.pixels.push_back(grey ? v : static_cast<std::uint8_t>(255 - v));
            image.pixels.push_back(grey ? v : static_cast<std::uint8_t>(y * 50));
            if (channels == 4)
                image.pixels.push_back(static_cast<std::uint8_t>(x * 40));
        }
    }
    return image;
}

// The colour type byte of the IHDR chunk: 0 grey, 2 RGB, 4 grey + alpha, 6 RGBA.
int ColourType(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    char header[26] = {};
    f.read(header, sizeof header);
    return static_cast<unsigned char>(header[25]);
}

using Png = toolstest::ScratchTest;

TEST_F(Png, EveryKindReadsBackExactly) {
    struct Case {
        int channels;
        bool grey;
        bool fast;
        int colourType;
    };
    const Case cases[] = {{3, false, false, 2}, {4, false, true, 6}, {3, true, false, 0}, {4, true, true, 4}};
    for (const Case& c : cases) {
        const host::Image image = Pattern(c.channels, c.grey);
        const fs::path file = scratch / ("p" + std::to_string(c.channels) + (c.grey ? "g" : "c") + ".png");
        std::string error;
        ASSERT_TRUE(host::WritePng(file.string(), image, &error, c.fast)) << error;
        EXPECT_EQ(ColourType(file), c.colourType) << file;
        const std::optional<host::Image> back = host::ReadPng(file.string(), &error);
        ASSERT_TRUE(back) << error;
        ASSERT_EQ(back->width, image.width);
        ASSERT_EQ(back->height, image.height);
        ASSERT_EQ(back->channels, 4);
        for (size_t i = 0, j = 0; i < image.pixels.size(); i += c.channels, j += 4) {
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(back->pixels[j + k], image.pixels[i + k]) << file << " sample " << i;
            ASSERT_EQ(back->pixels[j + 3], c.channels == 4 ? image.pixels[i + 3] : 255) << file;
        }
    }
}

TEST_F(Png, FailuresAreReportedAndLeaveNothing) {
    std::string error;
    host::Image wrong = Pattern(3, false);
    wrong.pixels.pop_back();
    EXPECT_FALSE(host::WritePng((scratch / "wrong.png").string(), wrong, &error));
    EXPECT_NE(error.find("wrong size"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(scratch / "wrong.png"));

    host::Image twoChannels = Pattern(3, false);
    twoChannels.channels = 2;
    EXPECT_FALSE(host::WritePng((scratch / "two.png").string(), twoChannels, &error));

    EXPECT_FALSE(host::WritePng((scratch / "no" / "such" / "dir.png").string(), Pattern(3, false), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

    std::ofstream(scratch / "text.png") << "not a picture";
    EXPECT_FALSE(host::ReadPng((scratch / "text.png").string(), &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    EXPECT_FALSE(host::ReadPng((scratch / "missing.png").string(), &error));
}

} // namespace
