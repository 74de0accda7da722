// Fixture flakes and uniforms shared by the sprite tests. Seeds are multiples
// of 2^-24 like the simulation's, picked for their depth layer and glint gate.
#pragma once

#include "reference/Sprite.h"

namespace fixtures {

constexpr float Seed(unsigned n) {
    return static_cast<float>(n) / 16777216.0f;
}

// z ~ 1e-6, cannot glint.
constexpr float FarSeed = Seed(11521515);
// z ~ 0.9725, a full out-of-focus disc at DepthK >= 1; cannot glint.
constexpr float NearSeed = Seed(11464377);
// z ~ 0.690, a partial disc.
constexpr float MidSeed = Seed(7029092);
// z ~ 0.080, glints (fract(seed * 7.77) ~ 0.84) ...
constexpr float GlintSeed = Seed(12606699);
// ... fully (gl = 1 in float) at this Time.
constexpr float GlintPeakTime = 1.70273042f;

// A live flake at full fade (age a quarter of its life).
inline reference::FlakeTexels Flake(float x, float y, float vx, float vy, float seed, float life = 6.0f) {
    reference::FlakeTexels f;
    f.s0 = {x, y, life * 0.25f, life};
    f.s1 = {vx, vy, seed, 0.0f};
    return f;
}

} // namespace fixtures
