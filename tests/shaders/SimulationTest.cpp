// The simulation source as text and its CPU reference on its own: the
// lattice gradient's bit fields and range, the noise and its derivatives,
// the curl of two octaves. No GL.
#include "SimulationCases.h"

#include "reference/Simulation.h"
#include "shaders/Simulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using reference::SimUniforms;
using shadertest::FiniteStep;
using shadertest::FiniteTol;
using shadertest::Gentle;
using shadertest::NoisePoints;

// Each search resumes where the previous match ended, so a part that exists but sits before its
// predecessor fails just like an absent one.
TEST(SimulationText, DeclaresInOrder) {
    const std::string source = shaders::SimulationFragmentSource;
    // With a start position of 0, rfind can match only at offset 0, which makes this a prefix
    // test. GLSL allows nothing but whitespace and comments ahead of the version directive.
    EXPECT_EQ(source.rfind("#version 410 core\n", 0), 0u);
    const char* const parts[] = {
        "uniform sampler2D S0;",
        "uniform sampler2D S1;",
        "uniform int Count;",
        "uniform uint Frame;",
        "uniform float Dt;",
        "uniform float FlowT;",
        "uniform float FlowFreq;",
        "uniform float Turb;",
        "uniform float Drag;",
        "uniform float Grav;",
        "uniform float Aspect;",
        "uniform float Life;",
        "uniform float Time;",
        "uniform float Wind;",
        "layout(location = 0) out vec4 o0;",
        "layout(location = 1) out vec4 o1;",
        "\n//COMMON\n",
        "vec3 grad(ivec3 i)",
        "vec4 noised(vec3 x)",
        "// divergence-free 2D flow = rotated gradient of a scalar potential (2 octaves)\nvec2 curl(vec2 p)",
        "void main()",
        "// spawn: depth layers fall at different speeds (parallax), with a steady wind slant",
        "// start at terminal speed: no density bands",
        "// spread spawns over one step's travel: no rows",
        "// slant + wind + flake sway",
        "// die at the bottom edge, not mid-air"};
    size_t at = 0;
    for (const char* part : parts) {
        const size_t found = source.find(part, at);
        // Has to be fatal: npos plus the part's length would wrap to a small offset, and the later
        // searches would restart near the top.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
        at = found + std::strlen(part);
    }
    // The first and last occurrence coincide only if there is one; the loop has already shown that
    // the marker is present.
    EXPECT_EQ(source.find("//COMMON"), source.rfind("//COMMON")) << "one marker";
}

TEST(SimulationReference, GradBitFields) {
    const std::uint32_t h = reference::pcg(7, 131, 977);
    // The hash splits into three 10-bit fields, x lowest; bits 30 and 31 are unused. Dividing by
    // 511.5 and subtracting 1 maps 0 to -1 and 1023 to 1, so 1010 gives about 0.975 and 479 about
    // -0.064.
    EXPECT_EQ(h & 1023u, 1010u);
    EXPECT_EQ((h >> 10) & 1023u, 895u);
    EXPECT_EQ((h >> 20) & 1023u, 479u);
    const auto g0 = reference::grad(0, 0, 0);
    EXPECT_EQ(g0[0], 1010.0f / 511.5f - 1.0f);
    EXPECT_EQ(g0[1], 895.0f / 511.5f - 1.0f);
    EXPECT_EQ(g0[2], 479.0f / 511.5f - 1.0f);
    // -1 keeps its bit pattern, so adding 7 wraps to 6.
    const std::uint32_t hm = reference::pcg(6, 131, 977);
    const auto gm = reference::grad(-1, 0, 0);
    EXPECT_EQ(gm[0], static_cast<float>(hm & 1023u) / 511.5f - 1.0f);
    EXPECT_EQ(gm[1], static_cast<float>((hm >> 10) & 1023u) / 511.5f - 1.0f);
    EXPECT_EQ(gm[2], static_cast<float>((hm >> 20) & 1023u) / 511.5f - 1.0f);
    EXPECT_NE(gm, g0);
}

TEST(SimulationReference, GradRange) {
    for (std::int32_t i = -300; i < 300; ++i) {
        // The multipliers give the axes different signs and spans: i = -300 samples (-300, -900,
        // 2100). Both bounds are inclusive because the fields 0 and 1023 reach them.
        const auto g = reference::grad(i, 3 * i, -7 * i);
        for (float c : g) {
            ASSERT_GE(c, -1.0f);
            ASSERT_LE(c, 1.0f);
        }
    }
}

TEST(SimulationReference, NoisedDerivativesMatchFiniteDifferences) {
    for (const auto& x : NoisePoints(400)) {
        const auto n = reference::noised(x[0], x[1], x[2]);
        for (int k = 0; k < 3; ++k) {
            // Both copies restart from x for each axis, so only coordinate k differs and the
            // central difference isolates one partial derivative.
            auto a = x, b = x;
            a[static_cast<size_t>(k)] += FiniteStep;
            b[static_cast<size_t>(k)] -= FiniteStep;
            const float fd =
                (reference::noised(a[0], a[1], a[2])[0] - reference::noised(b[0], b[1], b[2])[0]) /
                (2.0f * FiniteStep);
            // Element 0 is the noise value and the derivatives follow it, hence k + 1.
            ASSERT_NEAR(n[static_cast<size_t>(k) + 1], fd, FiniteTol)
                << "axis " << k << " at " << x[0] << ", " << x[1] << ", " << x[2];
        }
    }
}

TEST(SimulationReference, NoisedAtLatticePointIsZeroWithCornerGradient) {
    for (const auto& i :
         {std::array<int, 3>{0, 0, 0}, std::array<int, 3>{-1, 0, 0}, std::array<int, 3>{3, -2, 5}}) {
        const auto n =
            reference::noised(static_cast<float>(i[0]), static_cast<float>(i[1]), static_cast<float>(i[2]));
        const auto g = reference::grad(i[0], i[1], i[2]);
        // At a lattice point the offset to its own corner is zero and the other corners carry no
        // weight, so the value vanishes and the slope is that corner's gradient.
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], g[0]);
        EXPECT_EQ(n[2], g[1]);
        EXPECT_EQ(n[3], g[2]);
    }
}

TEST(SimulationReference, CurlIsRotatedGradientOfTwoOctaves) {
    SimUniforms u = Gentle();
    const float px = 0.3f, py = -0.6f;
    const auto a = reference::noised(px * u.FlowFreq, py * u.FlowFreq, u.FlowT);
    const auto b = reference::noised(px * u.FlowFreq * 2.13f + 17.3f, py * u.FlowFreq * 2.13f + 17.3f,
                                     u.FlowT * 1.37f + 4.1f);
    const auto c = reference::curl(u, px, py);
    // Element 2 is the y slope and element 1 the x slope; taking (d/dy, -d/dx) makes the
    // divergence cancel. The slopes are with respect to the noise's own input, so neither FlowFreq
    // nor 2.13 multiplies them, only the octave weight 0.5.
    EXPECT_EQ(c[0], a[2] + 0.5f * b[2]);
    EXPECT_EQ(c[1], -(a[1] + 0.5f * b[1]));
}

} // namespace
