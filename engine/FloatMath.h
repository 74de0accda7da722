// The single-precision sines and powers of the frame settings, rounded
// correctly from double arithmetic of our own: the C libraries' sinf and powf
// differ in the last place between platforms (glibc, MinGW's x87 routines,
// Apple's), and one last place of a gust or a slider factor can move a flake
// by a pixel. Only +, -, *, / and exact scaling: the same bits on every
// platform with IEEE double arithmetic and no fused multiply-add. Pure.
#pragma once

namespace engine {

// sin(x) rounded to the nearest float, x in radians. Exact reduction for
// |x| < 2^27; beyond that (a gust clock of years) the reduction uses the
// double nearest 2 pi, still the same bits everywhere. NaN and infinities
// give NaN.
float RoundedSin(float x);

// base raised to exponent, rounded to the nearest float, for base >= 0 and a
// finite exponent: 0 for base 0 and exponent > 0, 1 for exponent 0.
// Anything else (a negative base, NaN) gives NaN.
float RoundedPow(float base, float exponent);

} // namespace engine
