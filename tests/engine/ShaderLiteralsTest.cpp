// The GLSL texts keep some sizes as literal numbers where the C++ side has a
// named constant. Each literal is found in its place in the text and tied to
// its constant, and no other copy of that number is left in the text, so a
// change to one side alone fails here. No GL.
#include "engine/FrameSettings.h"
#include "shaders/Composite.h"
#include "shaders/CreditGlyphs.h"
#include "shaders/Simulation.h"
#include "shaders/Sprite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Tie {
    const char* source;
    const char* text;
    const char* constant;
    int value;
    // Where the number stands in the text, "#" marking each place it fills.
    std::vector<const char*> places;
};

std::vector<Tie> Ties() {
    return {
        {"simulation fragment",
         shaders::SimulationFragmentSource,
         "StateSize",
         engine::StateSize,
         {"int id = texel.y * # + texel.x;"}},
        {"sprite vertex",
         shaders::SpriteVertexSource,
         "StateSize",
         engine::StateSize,
         {"ivec2 texel = ivec2(n % #, n / #);"}},
        {"composite fragment",
         shaders::CompositeFragmentSource,
         "CreditWordCount",
         shaders::CreditWordCount,
         {"uniform int CRB[#];"}},
        {"composite fragment",
         shaders::CompositeFragmentSource,
         "CreditLength",
         shaders::CreditLength,
         {"int tw = (# * 6 - 1) * sc;"}},
    };
}

std::string Fill(const char* place, int value) {
    std::string out;
    for (const char* c = place; *c != '\0'; ++c)
        out += *c == '#' ? std::to_string(value) : std::string(1, *c);
    return out;
}

int Marks(const char* place) {
    int n = 0;
    for (const char* c = place; *c != '\0'; ++c)
        n += *c == '#';
    return n;
}

// The number as a token of its own: not part of a longer number, a name or
// a decimal fraction.
int NumberTokens(const std::string& text, int value) {
    const std::string number = std::to_string(value);
    const auto joins = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    };
    int n = 0;
    for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
        const bool before = at > 0 && joins(text[at - 1]);
        const bool after = at + number.size() < text.size() && joins(text[at + number.size()]);
        n += !before && !after;
    }
    return n;
}

TEST(ShaderLiterals, EachLiteralStandsWhereItsConstantSays) {
    for (const Tie& tie : Ties()) {
        SCOPED_TRACE(std::string(tie.source) + ", " + tie.constant + " = " + std::to_string(tie.value));
        const std::string text(tie.text);
        int marks = 0;
        for (const char* place : tie.places) {
            EXPECT_NE(text.find(Fill(place, tie.value)), std::string::npos) << "not in the text: " << place;
            marks += Marks(place);
        }
        // A copy outside the places listed would escape the tie.
        EXPECT_EQ(NumberTokens(text, tie.value), marks);
    }
}

TEST(ShaderLiterals, TokenCountSeesOnlyWholeNumbers) {
    EXPECT_EQ(NumberTokens("a[28]; x28 = 1.28; 280; 128; 28", 28), 2);
    EXPECT_EQ(NumberTokens("0.512 512u 512.0 ivec2(n % 512, n / 512)", 512), 2);
}

} // namespace
