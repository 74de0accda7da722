// Float comparison for the shader tests: distance in units in the last place,
// so GPU results can be held to "a few ulps" of the CPU reference. No GL.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace shadertest {

// Floats mapped onto a line of integers where neighbours differ by one;
// -0 and +0 meet at 0.
inline std::int64_t Ordered(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? -static_cast<std::int64_t>(i & 0x7FFFFFFF) : static_cast<std::int64_t>(i);
}

inline std::int64_t Ulps(float a, float b) {
    return std::llabs(Ordered(a) - Ordered(b));
}

inline std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace shadertest
