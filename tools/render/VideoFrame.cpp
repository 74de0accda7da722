// A readback as a video codec takes it; pure pixel work, the same on every
// platform.
#include "tools/common/FramePicture.h"
#include "tools/render/RenderVideo.h"

#include <algorithm>

namespace tools::render {

namespace {

// An opaque RGB picture as the RGBA an alpha codec is fed, every alpha 255.
host::Image Opaque(const host::Image& rgb) {
    host::Image out;
    out.width = rgb.width;
    out.height = rgb.height;
    out.channels = 4;
    out.pixels.resize(rgb.pixels.size() / 3 * 4, 255);
    for (size_t i = 0, o = 0; i + 2 < rgb.pixels.size(); i += 3, o += 4)
        std::copy(rgb.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                  rgb.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3),
                  out.pixels.begin() + static_cast<std::ptrdiff_t>(o));
    return out;
}

} // namespace

host::Image VideoFrame(const Codec& codec, bool premultiplied, common::Background background,
                       const std::vector<std::uint8_t>& bottomUp, common::Size size) {
    if (!codec.alpha)
        return common::FramePicture(bottomUp, size.width, size.height,
                                    background == common::Background::Transparent ? common::Background::Black
                                                                                  : background);
    if (background != common::Background::Transparent)
        return Opaque(common::FramePicture(bottomUp, size.width, size.height, background));
    if (premultiplied)
        return common::PremultipliedPicture(bottomUp, size.width, size.height);
    return common::FramePicture(bottomUp, size.width, size.height, common::Background::Transparent);
}

} // namespace tools::render
