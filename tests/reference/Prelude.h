// CPU reference of the shader prelude: the hash, the random fraction, the
// depth layer, the fall factor and the height macros, in 32-bit arithmetic
// with the GLSL's order of operations. Named after the GLSL functions they
// mirror. No GL.
#pragma once

#include <cstdint>

namespace reference {

// The prelude's own uniforms.
struct PreludeUniforms {
    float YS = 1.0f;
    float YD = 0.0f;
    float DepthK = 1.0f;
};

// pcg3d folded to one word, all arithmetic modulo 2^32.
std::uint32_t pcg(std::uint32_t x, std::uint32_t y, std::uint32_t z);
// The low 24 bits of pcg as a fraction in [0, 1 - 2^-24].
float rnd(std::uint32_t x, std::uint32_t y, std::uint32_t z);
// u = fract(seed * 4.37), layer u * u: 0 far, toward 1 near.
float depthOf(float seed);
// mix(0.8, 0.35 + 0.9 z, min(DepthK, 1)) in the lerp form a + (b - a) t.
float fallK(float z, float DepthK);

// GLSL fract: x - floor(x).
float fract(float x);

inline float YP(const PreludeUniforms& u, float x) {
    return x + u.YD;
}
inline float YN(const PreludeUniforms& u, float x) {
    return x - u.YD;
}
inline float YM(const PreludeUniforms& u, float x) {
    return x * u.YS;
}
inline float YDIV(const PreludeUniforms& u, float x) {
    return x / u.YS;
}

} // namespace reference
