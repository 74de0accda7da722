// ffgl-host gallery run as a subprocess: each element of the fake's option in
// its row with the colour it asks for, and our plug-in's looks labelled.
#include "host/Png.h"
#include "support/Subprocess.h"
#include "tests/tools/ScratchTest.h"
#include "tools/common/Background.h"
#include "tools/gallery/GallerySheet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using testsupport::Outcome;

class GalleryTool : public toolstest::ScratchTest {
  protected:
    Outcome Host(std::vector<std::string> args) {
        args.insert(args.begin(), FFGL_HOST);
        return testsupport::Run(args);
    }
    host::Image Png(const fs::path& file) {
        std::string error;
        std::optional<host::Image> image = host::ReadPng(file.string(), &error);
        EXPECT_TRUE(image) << error;
        return image.value_or(host::Image{});
    }
};

// The elements of the module's Look parameter, from its own answers.
size_t LookCount() {
    const Outcome info = testsupport::Run({FFGL_HOST, "info", "--json", ZEL_PLUGIN});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    if (info.exitCode != 0)
        return 0;
    const nlohmann::json j = nlohmann::json::parse(info.out);
    for (const nlohmann::json& p : j["parameters"])
        if (p["name"] == "Look")
            return p["elements"].size();
    return 0;
}

const std::uint8_t* Pixel(const host::Image& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

// Pixels of the label ink inside r.
int Ink(const host::Image& image, const tools::common::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            n += Pixel(image, x, y)[0] == tools::gallery::SheetInk[0] ? 1 : 0;
    return n;
}

TEST_F(GalleryTool, GalleryOfAFakeShowsEachElementInItsRow) {
    const fs::path sheetFile = scratch / "sheet.png";
    const Outcome o = Host({"gallery", FAKE_PLUGIN, "--over", "Mode", "--tile", "24x12", "--seconds", "0.1",
                            "--set", "Level=1", "--out", sheetFile.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("composited over black by the host"), std::string::npos) << o.out;
    const host::Image sheet = Png(sheetFile);
    // The --set value in a line of its own under the title.
    EXPECT_NE(o.out.find("settings: Level = 1\n"), std::string::npos) << o.out;
    const tools::gallery::SheetLayout layout = tools::gallery::LayoutSheet(24, 12, 3, true);
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    EXPECT_GT(Ink(sheet, layout.settings), 5);
    for (int i = 0; i < 3; ++i) {
        // Red = 0, Green = 1, Blue = 2 drive the green channel: 0, 0.5, 1.
        for (const tools::common::Rect& r : {layout.checkerTiles[i], layout.blackTiles[i]}) {
            const std::uint8_t* p = Pixel(sheet, r.x + r.width / 2, r.y + r.height / 2);
            EXPECT_EQ(p[0], 255) << "row " << i;
            EXPECT_NEAR(p[1], i * 255 / 2, 1) << "row " << i;
            EXPECT_EQ(p[2], 0) << "row " << i;
        }
    }
}

TEST_F(GalleryTool, AnyParameterIsSweptOverGivenValues) {
    const fs::path sheetFile = scratch / "sweep.png";
    const Outcome o = Host({"gallery", FAKE_PLUGIN, "--over", "level=0,0.5,1", "--tile", "24x12", "--seconds",
                            "0.1", "--set", "Mode=2", "--out", sheetFile.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("gallery of 3 Level values"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("settings: Mode = Blue\n"), std::string::npos) << o.out;
    const host::Image sheet = Png(sheetFile);
    const tools::gallery::SheetLayout layout = tools::gallery::LayoutSheet(24, 12, 3, true);
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    for (int i = 0; i < 3; ++i) {
        // Level drives the red channel, Mode = Blue the green one.
        const tools::common::Rect& r = layout.blackTiles[i];
        const std::uint8_t* p = Pixel(sheet, r.x + r.width / 2, r.y + r.height / 2);
        EXPECT_NEAR(p[0], i * 255 / 2, 1) << "row " << i;
        EXPECT_EQ(p[1], 255) << "row " << i;
        EXPECT_GT(Ink(sheet, layout.names[i]), 5) << "row " << i;
    }
}

TEST_F(GalleryTool, GalleryShowsEveryLookLabelled) {
    const int looks = static_cast<int>(LookCount());
    ASSERT_GT(looks, 1);
    const fs::path sheetFile = scratch / "gallery.png";
    const Outcome o = Host({"gallery", ZEL_PLUGIN, "--tile", "96x54", "--seconds", "0.5", "--strict", "--out",
                            sheetFile.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("gallery of " + std::to_string(looks) + " Look elements"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("the plug-in's Background = Black"), std::string::npos) << o.out;
    const host::Image sheet = Png(sheetFile);
    const tools::gallery::SheetLayout layout = tools::gallery::LayoutSheet(96, 54, looks);
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    auto count = [&](const tools::common::Rect& r, auto&& test) {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                n += test(Pixel(sheet, x, y)) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < looks; ++i) {
        // Snow is brighter than either checker square, and not black on black.
        EXPECT_GT(count(layout.checkerTiles[i],
                        [](const std::uint8_t* p) { return p[0] > 2 * tools::common::CheckerLight; }),
                  0)
            << "look " << i;
        EXPECT_GT(count(layout.blackTiles[i], [](const std::uint8_t* p) { return p[0] > 64; }), 0)
            << "look " << i;
        for (const tools::common::Rect& label : {layout.names[i], layout.blackNames[i]})
            EXPECT_GT(count(label, [](const std::uint8_t* p) { return p[0] == tools::gallery::SheetInk[0]; }),
                      5)
                << "label of look " << i;
    }
    // The pictures differ from look to look.
    auto tile = [&](int i) {
        std::string bytes;
        const tools::common::Rect& r = layout.blackTiles[i];
        for (int y = r.y; y < r.y + r.height; ++y)
            bytes.append(reinterpret_cast<const char*>(Pixel(sheet, r.x, y)),
                         static_cast<size_t>(r.width) * 4);
        return bytes;
    };
    for (int i = 1; i < looks; ++i)
        EXPECT_NE(tile(i), tile(0)) << "look " << i;
}

} // namespace
