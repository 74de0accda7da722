// What a rendered frame becomes in a file: FFGL output is colour premultiplied
// by alpha, PNG wants straight alpha, and video and contact sheets want it
// composited over something opaque. Pure byte arithmetic, no GL.
#pragma once

#include "host/Png.h"

#include <cstdint>
#include <vector>

namespace tools::render {

enum class Backdrop {
    Transparent, // straight-alpha RGBA
    Black,       // opaque RGB over black
    Checker,     // opaque RGB over a dark checkerboard
};

// Dark, so that white snow stands out over it and transparency still shows.
constexpr std::uint8_t CheckerDark = 40;
constexpr std::uint8_t CheckerLight = 72;

// Premultiplied (c, a) as straight alpha: (round(c * 255 / a), a), clamped
// for c > a, which a valid premultiplied colour never has; a = 0 gives
// (0, 0, 0, 0) whatever c holds.
void Unpremultiply(const std::uint8_t in[4], std::uint8_t out[4]);

// Premultiplied (c, a) over an opaque grey: round(c + g * (255 - a) / 255).
std::uint8_t Over(std::uint8_t c, std::uint8_t a, std::uint8_t grey);

// The checkerboard's grey at pixel (x, y) of the picture (y from the top).
std::uint8_t CheckerAt(int x, int y, int square);

// A GL readback (RGBA8, premultiplied, the bottom row first) as a picture
// with the top row first: RGBA for Transparent, RGB otherwise.
host::Image FramePicture(const std::vector<std::uint8_t>& bottomUp, int width, int height, Backdrop backdrop,
                         int checkerSquare = 16);

} // namespace tools::render
