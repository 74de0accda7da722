// The prelude as GLSL run on the GPU against the CPU reference: hash and
// random fractions bit for bit, depth layer, fall factor and height macros
// within a few ulps; the quad stage.
#include "Compare.h"
#include "RndEnds.h"

#include "reference/Prelude.h"
#include "shaders/Prelude.h"
#include "support/GlTest.h"
#include "support/GpuRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using shadertest::Bits;
using shadertest::MaxRndX;
using shadertest::Ulps;
using shadertest::ZeroRndX;
using testsupport::GpuInput;
using testsupport::GpuUniforms;

// Runs small probe shaders that take in the prelude at //COMMON, and one for the quad stage, and
// checks what they return. A test hands input texels or uniforms to a testsupport runner and reads
// back four values per texel or vertex, so item t starts at index 4 * t. Hashes, and the fractions
// made from them, must equal the CPU reference bit for bit; float arithmetic mostly gets a few
// ulps. The two-target run returns raw words, which Floats turns back into floats.
std::vector<float> Floats(const std::vector<std::uint32_t>& words) {
    std::vector<float> out;
    for (std::uint32_t w : words)
        out.push_back(testsupport::FromBits(w));
    return out;
}

class PreludeGpu : public testsupport::GlTest {};

// Hashes the xyz words of one input texel. rnd leaves through floatBitsToUint, so its exact bits
// reach the test without a float conversion.
const char* const HashFromTexture = R"(#version 410 core
uniform usampler2D In;
layout(location = 0) out uvec4 result;
//COMMON
void main() {
    uvec3 v = texelFetch(In, ivec2(gl_FragCoord.xy), 0).xyz;
    result = uvec4(pcg(v), floatBitsToUint(rnd(v)), 0u, 0u);
}
)";

// Makes its words from the pixel position instead of a texture, so the additions themselves run in
// GLSL and wrap modulo 2^32 on the GPU.
const char* const HashFromGrid = R"(#version 410 core
uniform uvec3 Base;
layout(location = 0) out uvec4 result;
//COMMON
void main() {
    uvec2 c = uvec2(gl_FragCoord.xy);
    uvec3 v = Base + uvec3(c.x, c.y, c.x * 977u + c.y);
    result = uvec4(pcg(v), floatBitsToUint(rnd(v)), 0u, 0u);
}
)";

// Every pair of words that stress the carries (the ends of the range, powers
// of two and their neighbours), then a spread of arbitrary words.
std::vector<std::uint32_t> HashInputs(int texels) {
    const std::vector<std::uint32_t> special = {0u,          1u,          2u,          0x7FFFFFFFu,
                                                0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                                                0xFFFF0000u, 0x0000FFFFu, 0x00010000u, 1664525u,
                                                1013904223u, 0xC3A5C85Cu, MaxRndX,     ZeroRndX};
    const size_t n = special.size();
    std::vector<std::uint32_t> words;
    // Sixteen words give 256 triples. Picking the third word by (a + b) % n varies it too, without
    // the 4096 texels a full triple loop would need.
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            words.insert(words.end(), {special[a], special[b], special[(a + b) % n], 0u});
    // A fixed start makes every run hash the same words, so a failure can be repeated. The braces
    // below call next() left to right, which plain function arguments wouldn't promise.
    std::uint32_t state = 12345u;
    auto next = [&] {
        state = state * 747796405u + 2891336453u;
        return state ^ (state >> 13);
    };
    while (words.size() < static_cast<size_t>(texels) * 4)
        words.insert(words.end(), {next(), next(), next(), 0u});
    words.resize(static_cast<size_t>(texels) * 4);
    return words;
}

TEST_F(PreludeGpu, KnownHashValues) {
    const std::vector<std::uint32_t> in = {0, 0, 0, 0, MaxRndX, 7, 3, 0, ZeroRndX, 7, 3, 0};
    const auto out = testsupport::RunFragmentUint(HashFromTexture, 3, 1, {GpuInput::Uints("In", 3, 1, in)});
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[0], 206706049u);
    // 206706049 is 12 * 2^24 + 5379457: the fraction is the hash's low 24 bits over 2^24.
    EXPECT_EQ(out[1], Bits(5379457.0f / 16777216.0f));
    // Index 5 is the fraction of texel 1 and index 9 that of texel 2: the largest value rnd can
    // give, just below 1, and the smallest.
    EXPECT_EQ(out[5], Bits(1.0f - std::ldexp(1.0f, -24)));
    EXPECT_EQ(out[9], Bits(0.0f));
}

TEST_F(PreludeGpu, HashMatchesReferenceOnArbitraryWords) {
    const int w = 128, h = 64;
    const auto in = HashInputs(w * h);
    const auto out = testsupport::RunFragmentUint(HashFromTexture, w, h, {GpuInput::Uints("In", w, h, in)});
    ASSERT_EQ(out.size(), in.size());
    int mismatches = 0;
    // Stops after ten mismatches, so a broken hash doesn't flood the log with 8192 messages.
    for (size_t t = 0; t < in.size() / 4 && mismatches < 10; ++t) {
        const std::uint32_t x = in[4 * t], y = in[4 * t + 1], z = in[4 * t + 2];
        const bool same =
            out[4 * t] == reference::pcg(x, y, z) && out[4 * t + 1] == Bits(reference::rnd(x, y, z));
        if (!same)
            ++mismatches;
        EXPECT_TRUE(same) << "pcg(" << x << ", " << y << ", " << z << ")";
    }
}

TEST_F(PreludeGpu, HashMatchesReferenceOnGridsNearWrap) {
    const int w = 64, h = 64;
    // With the second base, y wraps to 0 at row 32 while x climbs to exactly 0xFFFFFFFF in the
    // last column. The third takes x across 0x80000000 at column 32, where signed arithmetic would
    // overflow.
    const std::uint32_t bases[][3] = {
        {0u, 0u, 0u}, {0xFFFFFFC0u, 0xFFFFFFE0u, 0xFFFF0000u}, {0x7FFFFFE0u, 5u, 0u}};
    for (const auto& base : bases) {
        GpuUniforms u;
        u.extra = [&](GLuint program) {
            glUniform3ui(glGetUniformLocation(program, "Base"), base[0], base[1], base[2]);
        };
        const auto out = testsupport::RunFragmentUint(HashFromGrid, w, h, {}, u);
        ASSERT_EQ(out.size(), static_cast<size_t>(w * h * 4));
        int mismatches = 0;
        for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(h); ++y)
            for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(w); ++x) {
                // Unsigned addition wraps here just as in GLSL; wider types would form other words
                // than the shader hashed.
                const std::uint32_t vx = base[0] + x, vy = base[1] + y, vz = base[2] + x * 977u + y;
                const size_t at = (y * static_cast<size_t>(w) + x) * 4;
                if (out[at] != reference::pcg(vx, vy, vz) || out[at + 1] != Bits(reference::rnd(vx, vy, vz)))
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "base " << base[0] << ", " << base[1] << ", " << base[2];
    }
}

// The sprite stage includes the prelude in a vertex shader: the hash must
// agree there too.
const char* const HashInVertexStage = R"(#version 410 core
uniform uint Step;
flat out uvec4 result;
//COMMON
void main() {
    uint id = uint(gl_VertexID);
    uvec3 v = uvec3(id, Step, 9u);
    result = uvec4(pcg(v), floatBitsToUint(rnd(v)), floatBitsToUint(depthOf(rnd(v))), 0u);
}
)";

// The hash and rnd must be identical; only depthOf, being float arithmetic, gets 2 ulps. The two
// steps put 1 and the largest 32-bit word in the second slot.
TEST_F(PreludeGpu, VertexStageMatchesReference) {
    const int count = 4096;
    for (std::uint32_t step : {1u, 0xFFFFFFFFu}) {
        testsupport::GpuUniforms u;
        u.uints = {{"Step", step}};
        const auto out = testsupport::RunVertexUint(HashInVertexStage, count, {}, u);
        ASSERT_EQ(out.size(), static_cast<size_t>(count) * 4);
        int mismatches = 0;
        for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(count); ++id) {
            const float r = reference::rnd(id, step, 9);
            // Adds 1 for a vertex with one or more wrong values, since || is evaluated before +=.
            mismatches += out[4 * id] != reference::pcg(id, step, 9) || out[4 * id + 1] != Bits(r) ||
                          Ulps(testsupport::FromBits(out[4 * id + 2]), reference::depthOf(r)) > 2;
        }
        EXPECT_EQ(mismatches, 0) << "step " << step;
    }
}

const char* const DepthAndFall = R"(#version 410 core
uniform sampler2D In;
layout(location = 0) out vec4 result;
//COMMON
void main() {
    float x = texelFetch(In, ivec2(gl_FragCoord.xy), 0).x;
    result = vec4(depthOf(x), fallK(x), fallK(depthOf(x)), 0.0);
}
)";

TEST_F(PreludeGpu, DepthAndFallFactorMatchReference) {
    const int w = 64, h = 16;
    std::vector<float> in(static_cast<size_t>(w * h) * 4, 0.0f);
    for (int i = 0; i < w * h; ++i) {
        // Seeds as the simulation makes them (multiples of 2^-24), with the
        // ends of the range first.
        const std::uint32_t k =
            i < 2 ? (i == 0 ? 0u : 0xFFFFFFu) : reference::pcg(static_cast<std::uint32_t>(i), 1, 2);
        in[static_cast<size_t>(i) * 4] = static_cast<float>(k & 0xFFFFFFu) / 16777216.0f;
    }
    for (float depthK : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f}) {
        GpuUniforms u;
        u.floats = {{"DepthK", depthK}};
        const auto out =
            testsupport::RunFragmentFloat(DepthAndFall, w, h, {GpuInput::Floats("In", w, h, in)}, u);
        ASSERT_EQ(out.size(), in.size());
        for (int i = 0; i < w * h; ++i) {
            const float x = in[static_cast<size_t>(i) * 4];
            const float* o = &out[static_cast<size_t>(i) * 4];
            ASSERT_LE(Ulps(o[0], reference::depthOf(x)), 2) << "depthOf(" << x << ")";
            ASSERT_LE(Ulps(o[1], reference::fallK(x, depthK)), 4) << "fallK(" << x << ") DepthK " << depthK;
            // Here the GPU's own depthOf feeds fallK, so the rounding of both has to fit within
            // the 4 ulps.
            ASSERT_LE(Ulps(o[2], reference::fallK(reference::depthOf(x), depthK)), 4) << x;
            ASSERT_GE(o[0], 0.0f);
            ASSERT_LT(o[0], 1.0f);
        }
        EXPECT_EQ(out[0], 0.0f) << "depthOf(0)";
    }
}

TEST_F(PreludeGpu, FallFactorEnds) {
    const std::vector<float> in = {0.0f, 0, 0, 0};
    struct Case {
        float depthK;
        float expected;
    };
    // At z = 0 the factor goes from 0.8 towards 0.35 with DepthK as the weight: 0.5 gives 0.8 -
    // 0.45 * 0.5 = 0.575. The weight stops at 1, so 2 gives 0.35 as well.
    for (const Case c : {Case{0.0f, 0.8f}, Case{0.5f, 0.575f}, Case{1.0f, 0.35f}, Case{2.0f, 0.35f}}) {
        GpuUniforms u;
        u.floats = {{"DepthK", c.depthK}};
        const auto out =
            testsupport::RunFragmentFloat(DepthAndFall, 1, 1, {GpuInput::Floats("In", 1, 1, in)}, u);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_LE(Ulps(out[1], c.expected), 2) << "DepthK " << c.depthK << " gave " << out[1];
    }
}

const char* const Macros = R"(#version 410 core
uniform sampler2D In;
layout(location = 0) out vec4 plain;
layout(location = 1) out vec4 wrapped;
//COMMON
void main() {
    float x = texelFetch(In, ivec2(gl_FragCoord.xy), 0).x;
    plain = vec4(YP(x), YN(x), YM(x), YDIV(x));
    // Without parentheses around argument and expansion these would differ.
    wrapped = vec4(2.0 * YP(x), 2.0 * YN(x), YM(x + 1.0), YDIV(x + 1.0));
}
)";

TEST_F(PreludeGpu, HeightMacros) {
    const int w = 8;
    // The first two entries are the edges -1 and 1; the checks at the end of the view loop rely on
    // those indices.
    const std::vector<float> xs = {-1.0f, 1.0f, 0.0f, 0.25f, -1.08f, 1.4f, 1.03f, 3.5f};
    std::vector<float> in(static_cast<size_t>(w) * 4, 0.0f);
    for (int i = 0; i < w; ++i)
        in[static_cast<size_t>(i) * 4] = xs[static_cast<size_t>(i)];
    struct View {
        const char* name;
        float ys;
    };
    // Landscape, and the 1080 x 1920 portrait frame.
    for (const View view : {View{"landscape", 1.0f}, View{"portrait", 1920.0f / 1080.0f}}) {
        reference::PreludeUniforms p;
        p.YS = view.ys;
        // Portrait has YS = 1.7778 and YD = 0.7778, so YP(1) = 1 + 0.7778 lands on YS. In
        // landscape YS is 1 and YD is 0, so all four macros return x unchanged.
        p.YD = view.ys - 1.0f;
        testsupport::GpuRun run;
        run.fragment = Macros;
        run.width = w;
        run.targets = 2;
        run.inputs = {GpuInput::Floats("In", w, 1, in)};
        run.uniforms.floats = {{"YS", p.YS}, {"YD", p.YD}};
        const auto out = testsupport::RunFragmentTargets(run);
        ASSERT_EQ(out.size(), 2u);
        const std::vector<float> plain = Floats(out[0]);
        const std::vector<float> wrapped = Floats(out[1]);
        for (int i = 0; i < w; ++i) {
            const float x = xs[static_cast<size_t>(i)];
            const float* a = &plain[static_cast<size_t>(i) * 4];
            const float* b = &wrapped[static_cast<size_t>(i) * 4];
            if (view.ys == 1.0f) {
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(a[k], x) << view.name << " macro " << k;
            }
            EXPECT_EQ(a[0], reference::YP(p, x)) << view.name;
            EXPECT_EQ(a[1], reference::YN(p, x)) << view.name;
            EXPECT_EQ(a[2], reference::YM(p, x)) << view.name;
            // GLSL doesn't demand correctly rounded division, so YDIV gets 1 ulp where the plain
            // sum and product must be exact.
            EXPECT_LE(Ulps(a[3], reference::YDIV(p, x)), 1) << view.name;
            EXPECT_EQ(b[0], 2.0f * reference::YP(p, x)) << view.name;
            EXPECT_EQ(b[1], 2.0f * reference::YN(p, x)) << view.name;
            EXPECT_LE(Ulps(b[2], reference::YM(p, x + 1.0f)), 1) << view.name;
            EXPECT_LE(Ulps(b[3], reference::YDIV(p, x + 1.0f)), 1) << view.name;
        }
        // The edges: YP(1) is the top, YN(-1) the bottom, YDIV maps them to clip +-1.
        EXPECT_LE(Ulps(plain[4 * 1 + 0], view.ys), 1) << view.name;
        EXPECT_LE(Ulps(plain[4 * 0 + 1], -view.ys), 1) << view.name;
    }
}

const char* const QuadProbe = R"(#version 410 core
in vec2 uv;
layout(location = 0) out vec4 result;
void main() {
    result = vec4(uv, gl_FragCoord.xy);
}
)";

TEST_F(PreludeGpu, QuadVertexStageAttributesAndUv) {
    std::string log;
    // The probe reads uv so that the attribute behind it stays active; a linker may drop an unused
    // one, and its location would then be -1.
    const GLuint program = testsupport::LinkProgram(shaders::QuadVertexSource, QuadProbe, {}, &log);
    ASSERT_NE(program, 0u) << log;
    EXPECT_EQ(glGetAttribLocation(program, "vPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(program, "vUV"), 1);
    glDeleteProgram(program);

    // Unequal sides expose swapped axes.
    const int w = 8, h = 4;
    const auto out = testsupport::RunFragmentFloat(QuadProbe, w, h);
    ASSERT_EQ(out.size(), static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* o = &out[static_cast<size_t>(y * w + x) * 4];
            // Samples sit at pixel centres and row 0 is the bottom: pixel (0, 0) has uv (0.0625,
            // 0.125). uv is interpolated and gets a tolerance, while gl_FragCoord must be exact.
            EXPECT_NEAR(o[0], (x + 0.5f) / w, 1e-6f);
            EXPECT_NEAR(o[1], (y + 0.5f) / h, 1e-6f);
            EXPECT_EQ(o[2], x + 0.5f);
            EXPECT_EQ(o[3], y + 0.5f);
        }
}

} // namespace
