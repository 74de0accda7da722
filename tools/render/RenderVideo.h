// A video written by ffmpeg: raw RGB frames piped to a child process started
// with an argument vector (posix_spawn), never through a shell. Owns the child
// and the pipe; no GL.
#pragma once

#include "host/Png.h"
#include "tools/render/RenderTime.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tools::render {

// The full path of program found on PATH, or empty.
std::string FindOnPath(const std::string& program);

// Why --video cannot work here (no ffmpeg, or none on this platform), or
// empty when it can.
std::string VideoUnavailable();

// ffmpeg's arguments (after the program name) for raw rgb24 frames of
// width x height on standard input, encoded to H.264 (yuv420p) in outPath.
std::vector<std::string> FfmpegArguments(const std::string& outPath, int width, int height, FrameRate rate);

class VideoPipe {
  public:
    // Starts ffmpeg; on failure returns null with the reason.
    static std::unique_ptr<VideoPipe> Start(const std::string& ffmpeg, const std::string& outPath, int width,
                                            int height, FrameRate rate, std::string* error);
    // Closes the pipe and waits for ffmpeg if Finish did not run.
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // One opaque RGB frame of the size given to Start.
    bool Write(const host::Image& frame, std::string* error);
    // Ends the stream and waits; false when ffmpeg failed.
    bool Finish(std::string* error);

  private:
    VideoPipe() = default;
    int fd = -1;
    pid_t child = -1;
    size_t frameBytes = 0;
};

} // namespace tools::render
