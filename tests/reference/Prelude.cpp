// Prelude reference in plain 32-bit integer and float arithmetic. Unsigned
// overflow wraps by definition, which is exactly the GLSL uint behaviour.
#include "reference/Prelude.h"

#include <algorithm>
#include <cmath>

namespace reference {

std::uint32_t pcg(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    x = x * 1664525u + 1013904223u;
    y = y * 1664525u + 1013904223u;
    z = z * 1664525u + 1013904223u;
    x += y * z;
    y += z * x;
    z += x * y;
    x ^= x >> 16;
    y ^= y >> 16;
    z ^= z >> 16;
    x += y * z;
    y += z * x;
    z += x * y;
    return x ^ y ^ z;
}

float rnd(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return static_cast<float>(pcg(x, y, z) & 0xFFFFFFu) / 16777216.0f;
}

float fract(float x) {
    return x - std::floor(x);
}

float depthOf(float seed) {
    const float u = fract(seed * 4.37f);
    return u * u;
}

float fallK(float z, float DepthK) {
    const float t = std::min(DepthK, 1.0f);
    return 0.8f + (0.35f + 0.9f * z - 0.8f) * t;
}

} // namespace reference
