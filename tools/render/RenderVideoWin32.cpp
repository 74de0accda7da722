// Windows: this build writes PNG frames only. There is no Windows ffmpeg here
// to test a video pipe with, so --video is refused before the first frame.
#include "tools/render/RenderVideo.h"

namespace tools::render {

std::string VideoUnavailable() {
    return "--video is Linux-only in this build of ffgl-host: write PNG frames with --out";
}

bool VideoBuilt() {
    return false;
}

bool FfmpegHasEncoder(const std::string&, const std::string&, std::string* error) {
    *error = VideoUnavailable();
    return false;
}

std::unique_ptr<VideoPipe> VideoPipe::Start(const VideoRequest&, std::string* error) {
    *error = VideoUnavailable();
    return nullptr;
}

VideoPipe::~VideoPipe() = default;

bool VideoPipe::Write(const host::Image&, std::string* error) {
    *error = VideoUnavailable();
    return false;
}

bool VideoPipe::Running(std::string* error) {
    *error = VideoUnavailable();
    return false;
}

bool VerifyVideo(const std::string&, const std::string&, std::int64_t, common::FrameRate, std::int64_t,
                 std::string* error) {
    *error = VideoUnavailable();
    return false;
}

bool VideoPipe::Finish(std::string* error) {
    *error = VideoUnavailable();
    return false;
}

} // namespace tools::render
