// Integer rounding throughout, so the same frame always gives the same bytes.
#include "tools/common/FramePicture.h"

#include <algorithm>

namespace tools::common {

void Unpremultiply(const std::uint8_t in[4], std::uint8_t out[4]) {
    const unsigned a = in[3];
    if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const unsigned c = (in[i] * 255u + a / 2) / a;
        out[i] = static_cast<std::uint8_t>(c > 255 ? 255 : c);
    }
    out[3] = static_cast<std::uint8_t>(a);
}

std::uint8_t Over(std::uint8_t c, std::uint8_t a, std::uint8_t grey) {
    const unsigned sum = c * 255u + grey * (255u - a);
    const unsigned v = (sum + 127) / 255;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

host::Image FramePicture(const std::vector<std::uint8_t>& bottomUp, int width, int height,
                         common::Background background, int checkerSquare) {
    host::Image image;
    image.width = width;
    image.height = height;
    image.channels = background == common::Background::Transparent ? 4 : 3;
    image.pixels.resize(static_cast<size_t>(width) * height * image.channels);
    if (bottomUp.size() < static_cast<size_t>(width) * height * 4)
        return image;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bottomUp.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        std::uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * width * image.channels;
        for (int x = 0; x < width; ++x, row += 4, out += image.channels) {
            if (background == common::Background::Transparent) {
                Unpremultiply(row, out);
                continue;
            }
            const std::uint8_t grey =
                background == common::Background::Black ? 0 : common::CheckerAt(x, y, checkerSquare);
            for (int i = 0; i < 3; ++i)
                out[i] = Over(row[i], row[3], grey);
        }
    }
    return image;
}

host::Image PremultipliedPicture(const std::vector<std::uint8_t>& bottomUp, int width, int height) {
    host::Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    const size_t row = static_cast<size_t>(width) * 4;
    image.pixels.resize(row * height);
    if (bottomUp.size() < row * height)
        return image;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    image.pixels.data() + static_cast<size_t>(y) * row);
    return image;
}

} // namespace tools::common
