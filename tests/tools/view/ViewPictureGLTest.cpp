// Background pictures: PNG and JPEG written here with Debian's stb library, read
// back through the viewer's loader; and the files it must refuse.
#include "tools/view/ViewPicture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ViewPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/viewpicture-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

// A 6 x 4 picture: left half one colour, right half another, top row marked.
std::vector<unsigned char> Pattern(int channels) {
    std::vector<unsigned char> p;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const unsigned char c[4] = {static_cast<unsigned char>(x < 3 ? 200 : 20),
                                        static_cast<unsigned char>(y == 0 ? 250 : 60), 100, 255};
            p.insert(p.end(), c, c + channels);
        }
    return p;
}

TEST_F(ViewPicture, ReadsPngTopRowFirst) {
    const std::string path = dir + "/p.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 6, 4, 3, Pattern(3).data(), 6 * 3));
    std::string error;
    const auto picture = tools::view::LoadPicture(path, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 6);
    EXPECT_EQ(picture->height, 4);
    // RGB comes out as RGBA with opaque alpha.
    EXPECT_EQ(picture->pixels, Pattern(4));
}

TEST_F(ViewPicture, ReadsJpegCloseToWhatWasWritten) {
    const std::string path = dir + "/p.jpg";
    // A flat colour survives JPEG almost exactly.
    std::vector<unsigned char> flat;
    for (int i = 0; i < 16 * 16; ++i)
        flat.insert(flat.end(), {30, 90, 200});
    ASSERT_TRUE(stbi_write_jpg(path.c_str(), 16, 16, 3, flat.data(), 95));
    std::string error;
    const auto picture = tools::view::LoadPicture(path, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->pixels.size(), 16u * 16u * 4u);
    for (size_t i = 0; i < picture->pixels.size(); i += 4) {
        EXPECT_NEAR(picture->pixels[i + 0], 30, 3);
        EXPECT_NEAR(picture->pixels[i + 1], 90, 3);
        EXPECT_NEAR(picture->pixels[i + 2], 200, 3);
        EXPECT_EQ(picture->pixels[i + 3], 255);
    }
}

TEST_F(ViewPicture, RefusesWhatIsNotAPicture) {
    const std::string png = dir + "/whole.png";
    ASSERT_TRUE(stbi_write_png(png.c_str(), 6, 4, 3, Pattern(3).data(), 6 * 3));
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string content;
    };
    // A PNG header that claims 100000 x 100000 pixels (CRC not checked by the size probe).
    std::string huge = bytes.substr(0, 33);
    huge[16] = 0, huge[17] = 1, huge[18] = static_cast<char>(0x86), huge[19] = static_cast<char>(0xa0);
    huge[20] = 0, huge[21] = 1, huge[22] = static_cast<char>(0x86), huge[23] = static_cast<char>(0xa0);
    const Case cases[] = {
        {"text.png", "just some text\n"},
        {"empty.jpg", ""},
        {"truncated.png", bytes.substr(0, bytes.size() / 2)},
        {"huge.png", huge},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(tools::view::LoadPicture(path, &error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(tools::view::LoadPicture(dir + "/missing.png", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace
