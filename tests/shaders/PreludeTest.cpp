// The prelude as text (length, order, injection) and its CPU reference at
// known values and at the ends of rnd's range. No GL.
#include "RndEnds.h"

#include "reference/Prelude.h"
#include "shaders/Prelude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shadertest::MaxRndX;
using shadertest::ZeroRndX;

// Checks the prelude without a GPU, in two halves. The text tests pin its length, the order of its
// declarations and how InjectPrelude swaps the first //COMMON for it. The reference tests pin pcg,
// rnd, depthOf and fallK to fixed numbers, including both ends of rnd's range. The GPU tests
// compare against those same reference functions, so an error in them would shift that yardstick
// too.
const std::string Prelude = shaders::ShaderPrelude;

TEST(PreludeText, Is698CharactersBetweenNewlines) {
    EXPECT_EQ(Prelude.size(), 698u);
    EXPECT_EQ(Prelude.front(), '\n');
    EXPECT_EQ(Prelude.back(), '\n');
    // Injection puts this text in the middle of a source, where a second #version isn't legal
    // GLSL.
    EXPECT_EQ(Prelude.find("#version"), std::string::npos);
    EXPECT_EQ(Prelude.find("//COMMON"), std::string::npos);
}

TEST(PreludeText, DeclaresInOrder) {
    const char* const parts[] = {
        "uniform float YS;",
        "uniform float YD;",
        "uniform float DepthK;",
        "#define YP(x) ((x) + YD)",
        "#define YN(x) ((x) - YD)",
        "#define YM(x) ((x) * YS)",
        "#define YDIV(x) ((x) / YS)",
        "uint pcg(uvec3 v)",
        "float rnd(uvec3 v)",
        "\n// depth layer 0 = far .. 1 = near (most flakes far): drives parallax speed, size and brightness\n"
        "float depthOf(float seed)",
        "float fallK(float z)",
    };
    size_t at = 0;
    for (const char* part : parts) {
        const size_t found = Prelude.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
        // Searching on from the end of the last match is what tests the order, not just the
        // presence.
        at = found + std::strlen(part);
    }
}

TEST(PreludeText, SourcesStartWithVersionLine) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(shaders::QuadVertexSource).rfind("#version 410 core\n", 0), 0u);
}

struct InjectCase {
    const char* name;
    std::string source;
    std::string expected;
};

TEST(InjectPrelude, ReplacesTheFirstMarkerOnly) {
    // Only the eight marker characters are replaced. The newline after them stays, and since the
    // prelude ends in one too, a blank line follows it.
    const std::vector<InjectCase> cases = {
        {"no marker", "#version 410 core\nvoid main() {}\n", "#version 410 core\nvoid main() {}\n"},
        {"empty", "", ""},
        {"marker line", "#version 410 core\n//COMMON\nvoid main() {}\n",
         "#version 410 core\n" + Prelude + "\nvoid main() {}\n"},
        {"two markers", "a\n//COMMON\nb\n//COMMON\nc\n", "a\n" + Prelude + "\nb\n//COMMON\nc\n"},
        {"marker with text", "a\n//COMMON tail\nb\n", "a\n" + Prelude + " tail\nb\n"},
        {"marker first", "//COMMON", Prelude},
        {"partial marker", "a\n//COMMO\nb\n", "a\n//COMMO\nb\n"},
    };
    for (const InjectCase& c : cases)
        EXPECT_EQ(shaders::InjectPrelude(c.source), c.expected) << c.name;
}

TEST(InjectPrelude, AddsSixHundredNinetyCharacters) {
    const std::string source = "#version 410 core\nuniform float A;\n//COMMON\nvoid main() {}\n";
    // 698 characters go in and the 8 of //COMMON come out.
    EXPECT_EQ(shaders::InjectPrelude(source).size(), source.size() + 690);
}

TEST(PreludeReference, KnownValues) {
    EXPECT_EQ(reference::pcg(0, 0, 0), 206706049u);
    EXPECT_EQ(reference::rnd(0, 0, 0), 5379457.0f / 16777216.0f);
    EXPECT_EQ(reference::depthOf(0.0f), 0.0f);
    EXPECT_NEAR(reference::fallK(0.0f, 0.5f), 0.575f, 1e-7f);
    EXPECT_NEAR(reference::fallK(0.0f, 2.0f), 0.35f, 1e-7f);
    EXPECT_NEAR(reference::fallK(0.0f, 1.0f), 0.35f, 1e-7f);
    EXPECT_NEAR(reference::fallK(0.99999994f, 3.0f), 1.25f, 1e-6f);
    for (float z : {0.0f, 0.3f, 0.9f})
        EXPECT_EQ(reference::fallK(z, 0.0f), 0.8f);
}

TEST(PreludeReference, RndEndsOfRange) {
    // Guards the two constants: if pcg changes, these stop the test before the range checks below
    // lose their meaning.
    ASSERT_EQ(reference::pcg(MaxRndX, 7, 3) & 0xFFFFFFu, 0xFFFFFFu);
    ASSERT_EQ(reference::pcg(ZeroRndX, 7, 3) & 0xFFFFFFu, 0u);
    // 0xFFFFFF / 2^24 is exact in a float and stays below 1. Dividing all 32 bits by 2^32 would
    // let 0xFFFFFFFF round up to 1.0.
    EXPECT_EQ(reference::rnd(MaxRndX, 7, 3), 1.0f - std::ldexp(1.0f, -24));
    EXPECT_LT(reference::rnd(MaxRndX, 7, 3), 1.0f);
    EXPECT_EQ(reference::rnd(ZeroRndX, 7, 3), 0.0f);
}

} // namespace
