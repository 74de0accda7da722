// What a rendered frame becomes in a file: FFGL output is colour premultiplied
// by alpha, PNG wants straight alpha, and video and contact sheets want it
// composited over something opaque. Pure byte arithmetic, no GL.
#pragma once

#include "host/Png.h"
#include "tools/common/Background.h"

#include <cstdint>
#include <vector>

namespace tools::common {

// Premultiplied (c, a) as straight alpha: (round(c * 255 / a), a), clamped
// for c > a, which a valid premultiplied colour never has; a = 0 gives
// (0, 0, 0, 0) whatever c holds.
void Unpremultiply(const std::uint8_t in[4], std::uint8_t out[4]);

// Premultiplied (c, a) over an opaque grey: round(c + g * (255 - a) / 255).
std::uint8_t Over(std::uint8_t c, std::uint8_t a, std::uint8_t grey);

// A GL readback (RGBA8, premultiplied, the bottom row first) as a picture
// with the top row first: RGBA for Transparent, RGB otherwise.
host::Image FramePicture(const std::vector<std::uint8_t>& bottomUp, int width, int height,
                         common::Background background, int checkerSquare = common::CheckerSquare);

// The same readback with the top row first, colour left premultiplied (RGBA).
host::Image PremultipliedPicture(const std::vector<std::uint8_t>& bottomUp, int width, int height);

} // namespace tools::common
