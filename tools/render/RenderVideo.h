// A video written by ffmpeg: raw frames piped to a child process
// (common::Process), into a temporary
// file beside the final one that is renamed only once ffmpeg has finished
// well. Owns the child, the pipes and the temporary file; no GL.
#pragma once

#include "host/Png.h"
#include "tools/common/Background.h"
#include "tools/common/OutputFile.h"
#include "tools/common/Process.h"
#include "tools/render/Codecs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tools::render {

// The programs --video runs: ffmpeg writes the video, ffprobe reads it back.
struct VideoPrograms {
    std::string ffmpeg;
    std::string ffprobe;
};

// Both, found as common::FindOnPath finds programs; null with where they
// were looked for otherwise.
std::optional<VideoPrograms> FindVideoPrograms(std::string* error);

// Whether `ffmpeg -encoders` lists this encoder; false with the reason when
// it does not or ffmpeg cannot be asked.
bool FfmpegHasEncoder(const std::string& ffmpeg, const std::string& encoder, std::string* error);

// A readback (premultiplied RGBA, the bottom row first) as the codec takes
// it: straight alpha, or premultiplied when asked, for codecs with alpha;
// composited over the background (Transparent reads as Black) for the rest,
// and for codecs with alpha given an opaque background, alpha all 255.
host::Image VideoFrame(const Codec& codec, bool premultiplied, common::Background background,
                       const std::vector<std::uint8_t>& bottomUp, common::Size size);

// Long enough for a slow encoder at 4K on a busy machine.
constexpr double DefaultStallSeconds = 120;

struct VideoRequest {
    std::string ffmpeg;  // the program
    std::string ffprobe; // what reads the finished file back (VerifyVideo)
    VideoFormat format;
    std::string file; // the final name
    bool overwrite = false;
    // ffmpeg accepting no whole frame (or not finishing) for this long is a failure.
    double stallSeconds = DefaultStallSeconds;
    // The frames the finished file must hold.
    std::int64_t frames = 0;
    // The temporary file claimed while planning, or null for Start to make one.
    std::shared_ptr<common::PendingFile> output;
};

// The finished file read back with ffprobe: a readable container whose
// video stream holds frames packets and lasts frames / rate. False with the
// reason otherwise: ffmpeg may exit 0 on a disk that filled while it wrote the
// trailer. The colour range it read ("tv", "pc", "unknown") goes to
// colourRange when given.
bool VerifyVideo(const std::string& ffprobe, const std::string& file, std::int64_t frames,
                 common::FrameRate rate, std::int64_t deadlineNs, std::string* error,
                 std::string* colourRange = nullptr);

class VideoPipe {
  public:
    // Checks the output name and starts ffmpeg; on failure returns null with
    // the reason.
    static std::unique_ptr<VideoPipe> Start(const VideoRequest& request, std::string* error);
    // Without a successful Finish: stops ffmpeg (SIGTERM, then SIGKILL after a
    // short wait) and removes the temporary file.
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // One frame of the size given to Start, before any padding: RGBA when the
    // codec holds alpha, else RGB. False, with the reason, when ffmpeg has
    // gone, stalls, or an interrupt (common::Interrupted) arrived.
    bool Write(const host::Image& frame, std::string* error);
    // Whether ffmpeg still runs; false with why it ended (a refused output
    // ends it before the first frame).
    bool Running(std::string* error);
    // Ends the stream, waits for ffmpeg, verifies the file (VerifyVideo), then
    // gives it its final name. False with the reason otherwise.
    bool Finish(std::string* error);
    // After Finish: what the summary should add about the file's colour
    // tags (ColourTagNote), or empty.
    const std::string& Note() const { return note; }

  private:
    VideoPipe() = default;
    // Why the ended child failed, empty when it exited 0.
    std::string ExitProblem() const;

    std::optional<common::PendingFile> output;
    std::unique_ptr<common::Process> ffmpeg;
    std::string ffprobe;
    const Codec* codec = nullptr;
    std::string note;
    size_t frameBytes = 0;
    std::int64_t stallNs = 0;
    std::int64_t frames = 0;
    common::FrameRate rate;
};

} // namespace tools::render
