// Hash inputs found by searching: their low 24 bits are all ones and all
// zeros, the two ends of rnd's range. No GL.
#pragma once

#include <cstdint>

namespace shadertest {

constexpr std::uint32_t MaxRndX = 9090933u;
constexpr std::uint32_t ZeroRndX = 21834674u;

} // namespace shadertest
