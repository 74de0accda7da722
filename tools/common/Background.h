// What a frame is shown or written over, and the one checkerboard every
// command draws for transparency. Pure: no GL.
#pragma once

#include <cstdint>

namespace tools::common {

enum class Background {
    Transparent,  // straight-alpha RGBA (files only)
    Black,        // opaque over black
    Checkerboard, // opaque over the checkerboard below
    Picture,      // opaque over a picture (the viewer only)
};

// Dark, so that white snow stands out over it and transparency still shows.
constexpr std::uint8_t CheckerDark = 40;
constexpr std::uint8_t CheckerLight = 72;
// Side of one square, in pixels.
constexpr int CheckerSquare = 16;

// The checkerboard's grey at pixel (x, y) from its anchoring corner: dark in
// the corner square.
std::uint8_t CheckerAt(int x, int y, int square = CheckerSquare);

} // namespace tools::common
