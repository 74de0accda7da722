// The sprite and composite sources as text: declarations in their fixed order,
// the marker only where the prelude belongs, and the comment lines that name
// each rule. The prelude and simulation texts are checked in tests/shaders.
// No GL.
#include "shaders/Composite.h"
#include "shaders/Sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Table-driven checks: each row holds one shader source and the snippets it must contain, and the
// first test walks every row the same way. The second test takes only the sprite vertex source and
// pins the marker's exact place.
struct SourceCase {
    const char* name;
    std::string text;
    int markers; // "//COMMON" lines
    // Only false is enforced, and strictly: the word may not appear even in a comment. For true,
    // the expected uniforms are listed in parts.
    bool uniforms;
    std::vector<const char*> parts; // in this order
};

std::vector<SourceCase> Cases() {
    return {
        {"sprite vertex",
         shaders::SpriteVertexSource,
         1,
         true,
         {"uniform sampler2D S0;",
          "uniform sampler2D S1;",
          "uniform float Aspect;",
          "uniform float SizePx;",
          "uniform float SizeSpd;",
          "uniform float Gain;",
          "uniform float Sparkle;",
          "uniform float Time;",
          "uniform float MaxPt;",
          "uniform float HalfH;",
          "uniform vec3 Colour;",
          "out vec3 vCol;",
          "out vec2 vDir;",
          "out float vK;",
          "out float vDisc;",
          "out float vGl;",
          "\n//COMMON\n",
          "void main()",
          "// few big near bokeh flakes",
          "// now and then a flake catches the light",
          "// sub-pixel: keep crisp, dim instead",
          "// never squash below round (k < 1 would clip the disc)",
          "// depth: far = dim + small, near = bright",
          "// only the nearest flakes = soft out-of-focus discs"}},
        {"sprite fragment",
         shaders::SpriteFragmentSource,
         0,
         false,
         {"in vec3 vCol;", "in vec2 vDir;", "in float vK;", "in float vDisc;", "in float vGl;",
          "out vec4 fragColor;", "void main()", "// point-coord origin is upper-left",
          "// soft translucent disc, faint rim", "// 4-point star glint"}},
        {"composite fragment",
         shaders::CompositeFragmentSource,
         0,
         true,
         {"uniform sampler2D Acc;", "uniform vec2 Texel;", "uniform float Glow;", "uniform float Black;",
          "uniform float Px;", "uniform int Credit;", "uniform int CRB[28];", "uniform ivec2 Res;",
          "uniform ivec2 Org;", "in vec2 uv;", "out vec4 fragColor;", "void main()",
          "// glow from the mip chain (smooth; a sparse tap ring would print dotted halos around tiny "
          "flakes)",
          "// soft tone-map: hot cores go white-ish but never clip hard"}},
    };
}

// Counts plain substrings, so a match inside a longer line or a comment counts too.
int Count(const std::string& text, const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SpriteCompositeText, DeclaresInOrder) {
    for (const SourceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Starting rfind at 0 allows a match only at the very beginning, where GLSL needs its
        // version line.
        EXPECT_EQ(c.text.rfind("#version 410 core\n", 0), 0u);
        size_t at = 0;
        for (const char* part : c.parts) {
            const size_t found = c.text.find(part, at);
            // Has to stop the test: adding a length to npos would wrap round to a small offset and
            // restart the search near the top.
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
            // Resumes after the match, so order is enforced while other text may sit between
            // parts. A 21-character part found at 100 makes the next search start at 121.
            at = found + std::strlen(part);
        }
        EXPECT_EQ(Count(c.text, "//COMMON"), c.markers);
        EXPECT_EQ(Count(c.text, "void main()"), 1);
        if (!c.uniforms) {
            EXPECT_EQ(c.text.find("uniform"), std::string::npos);
        }
    }
}

// Every declaration comes before the marker, so the prelude lands after them
// and ahead of main, the source's only function.
TEST(SpriteCompositeText, SpriteMarkerFollowsTheLastDeclaration) {
    const std::string text = shaders::SpriteVertexSource;
    const size_t marker = text.find("\n//COMMON\n");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(text.find("uniform ", marker), std::string::npos);
    // The leading newline limits this to line starts; a comment with "without " in it would
    // otherwise match.
    EXPECT_EQ(text.find("\nout ", marker), std::string::npos);
    // The marker string is 10 characters, so a marker at 500 needs main at exactly 510, with not
    // even a blank line between. As find returns the first match, this also rules out an earlier
    // main.
    EXPECT_EQ(text.find("void main()"), marker + std::strlen("\n//COMMON\n"));
}

} // namespace
