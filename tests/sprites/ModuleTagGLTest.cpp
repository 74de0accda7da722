// The credit tag as a host sees it: the built module loaded through the host
// library draws a frame with the tag on, and the credit text reads back off
// the plate glyph by glyph. Every call is followed by the host's state checks.
#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/Module.h"
#include "host/Plugin.h"
#include "shaders/CreditGlyphs.h"
#include "support/ModuleTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned Amount = 1, Credit = 11;

class ModuleTagTest : public testsupport::ModuleTest {
  protected:
    void TearDown() override {
        target.Release();
        ModuleTest::TearDown();
    }

    host::Framebuffer target;
};

// No snow (Amount 0), transparent background: everything but the plate is
// (0, 0, 0, 0), and at scale 1 each lit glyph bit is one grey pixel.
TEST_F(ModuleTagTest, CreditTextReadsBackFromTheFrame) {
    const int w = 320, h = 180;
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, w, h}));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), Amount, 0.0f));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), Credit, 1.0f));
    std::string error;
    ASSERT_TRUE(target.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    const std::vector<float> px = target.ReadFloat();

    // Plate: 87 x 11 with its right and bottom edges 2 pixels in; text 4 in.
    const int plateLeft = w - 2 - 87, plateBottom = 2;
    const int textLeft = w - 4 - 83, textTopRow = h - 4 - 7; // rows from the top
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float* p = &px[4 * (static_cast<size_t>(y) * w + x)];
            const bool onPlate =
                x >= plateLeft && x < plateLeft + 87 && y >= plateBottom && y < plateBottom + 11;
            float grey = 0.0f;
            const int row = (h - 1 - y) - textTopRow, column = x - textLeft;
            if (row >= 0 && row < 7 && column >= 0 && column < 83 && column % 6 < 5) {
                const char* glyph =
                    shaders::FindGlyph(static_cast<unsigned char>(shaders::CreditText[column / 6]));
                ASSERT_NE(glyph, nullptr);
                grey = glyph[row * 5 + column % 6] == '1' ? 0.75f : 0.0f;
            }
            const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            EXPECT_EQ(p[0], grey) << at;
            EXPECT_EQ(p[1], grey) << at;
            EXPECT_EQ(p[2], grey) << at;
            EXPECT_EQ(p[3], onPlate ? 1.0f : 0.0f) << at;
        }
    }
    EXPECT_TRUE(instance.DeinstantiateGL());
    for (const std::string& problem : instance.TakeProblems())
        ADD_FAILURE() << problem;
}

} // namespace
