// A readback as a video codec takes it; pure pixel work, the same on every
// platform.
#include "tools/common/FramePicture.h"
#include "tools/render/RenderVideo.h"

namespace tools::render {

host::Image VideoFrame(const Codec& codec, bool premultiplied, common::Background background,
                       const std::vector<std::uint8_t>& bottomUp, common::Size size) {
    if (!codec.alpha)
        return common::FramePicture(bottomUp, size.width, size.height,
                                    background == common::Background::Transparent ? common::Background::Black
                                                                                  : background);
    if (premultiplied)
        return common::PremultipliedPicture(bottomUp, size.width, size.height);
    return common::FramePicture(bottomUp, size.width, size.height, common::Background::Transparent);
}

} // namespace tools::render
