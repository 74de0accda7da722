// Simulation inputs both the reference tests and the GPU tests use: the
// Gentle Dora uniforms, points for the noise, and the finite-difference step
// with its tolerance. No GL.
#pragma once

#include "reference/Simulation.h"

#include <array>
#include <cstdint>
#include <vector>

namespace shadertest {

// Gentle Dora at 1920 x 1080 with the parameters at their middle.
inline reference::SimUniforms Gentle() {
    reference::SimUniforms u;
    u.Count = 512;
    u.Frame = 7;
    u.Dt = 1.0f / 60.0f;
    u.FlowT = 0.3f;
    u.FlowFreq = 0.94f;
    u.Turb = 0.064f;
    u.Drag = 1.865f;
    u.Grav = 0.36f;
    u.Aspect = 1920.0f / 1080.0f;
    u.Life = 8.6399994f;
    u.Time = 2.5f;
    u.Wind = 0.0f;
    u.YS = 1.0f;
    u.YD = 0.0f;
    u.DepthK = 1.0f;
    return u;
}

// Points spread over several lattice cells on both sides of 0, away from no
// particular place: the noise is smooth across cell faces, so differences
// taken across them are as good as inside.
inline std::vector<std::array<float, 3>> NoisePoints(int count) {
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < count; ++i) {
        auto r = [&](std::uint32_t s) {
            return reference::rnd(static_cast<std::uint32_t>(i), 77u, s) * 8.0f - 4.0f;
        };
        points.push_back({r(1), r(2), r(3)});
    }
    return points;
}

constexpr float FiniteStep = 1.0f / 1024.0f;
// Central differences of a float function at step 2^-10: rounding contributes
// about 1e-7 / 2^-10 = 1e-4, truncation h^2 / 6 times the third derivative
// (below 100 here) about 2e-5.
constexpr float FiniteTol = 1e-3f;

} // namespace shadertest
