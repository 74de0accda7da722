// ffmpeg runs in its own process group: a Ctrl-C at the terminal reaches only
// us, and we decide what becomes of the file. Every wait has a deadline on
// the real clock, so a stalled ffmpeg becomes a failure, not a hang.
#include "tools/render/RenderVideo.h"

#include "host/Utf8Path.h"
#include "tools/common/FramePicture.h"
#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace tools::render {

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string LastLine(const std::string& text) {
    const std::string t = Trimmed(text);
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

} // namespace

std::optional<VideoPrograms> FindVideoPrograms(std::string* error) {
    VideoPrograms programs{common::FindOnPath("ffmpeg"), common::FindOnPath("ffprobe")};
    if (programs.ffmpeg.empty() || programs.ffprobe.empty()) {
        *error = std::string("--video needs ffmpeg and ffprobe ") + common::ProgramPlaces +
                 " (Debian: apt-get install ffmpeg; Windows: a build from ffmpeg.org's download page)";
        return std::nullopt;
    }
    return programs;
}

namespace {

// "key=value" lines as ffprobe's default writer prints them; empty when absent.
std::string Entry(const std::string& listing, const std::string& key) {
    const std::string head = key + "=";
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        if (listing.compare(at, head.size(), head) == 0)
            return Trimmed(listing.substr(at + head.size(), end - at - head.size()));
        at = end + 1;
    }
    return {};
}

} // namespace

bool VerifyVideo(const std::string& ffprobe, const std::string& file, std::int64_t frames,
                 common::FrameRate rate, std::int64_t deadlineNs, std::string* error,
                 std::string* colourRange) {
    common::Process::Setup setup;
    setup.args = {ffprobe,
                  "-hide_banner",
                  "-v",
                  "error",
                  "-count_packets",
                  "-select_streams",
                  "v:0",
                  "-show_entries",
                  "stream=nb_read_packets,color_range:format=duration",
                  "-of",
                  "default=noprint_wrappers=1",
                  "file:" + file};
    setup.in = common::Process::Stream::Null;
    setup.out = common::Process::Stream::Pipe;
    setup.err = common::Process::Stream::Pipe;
    std::unique_ptr<common::Process> probe = common::Process::Start(setup, error);
    if (!probe)
        return false;
    const std::string listing = probe->Output();
    if (!probe->Wait(deadlineNs)) {
        probe->Kill();
        *error = "ffprobe did not finish reading the video back";
        return false;
    }
    const std::string problem = common::ExitProblem("ffprobe", probe->Status());
    const std::string packets = Entry(listing, "nb_read_packets");
    const std::string duration = Entry(listing, "duration");
    if (!problem.empty() || packets.empty() || duration.empty()) {
        const std::string last = LastLine(probe->Messages());
        *error = "ffmpeg exited 0 but the video is not readable (" +
                 (problem.empty() ? std::string("ffprobe finds no video stream") : problem) +
                 (last.empty() ? "" : ": " + last) + ")";
        return false;
    }
    if (packets != std::to_string(frames)) {
        *error = "ffmpeg exited 0 but the video holds " + packets + " frames, not " + std::to_string(frames);
        return false;
    }
    // Containers round the length to their time base: half a frame is plenty.
    const double planned = static_cast<double>(frames) / rate.Value();
    char* end = nullptr;
    const double seconds = std::strtod(duration.c_str(), &end);
    if (end == duration.c_str() || std::abs(seconds - planned) > 0.5 / rate.Value() + 0.002) {
        *error = "ffmpeg exited 0 but the video lasts " + duration + " s, not " + Seconds(planned) + " s";
        return false;
    }
    if (colourRange)
        *colourRange = Entry(listing, "color_range");
    return true;
}

bool FfmpegHasEncoder(const std::string& ffmpeg, const std::string& encoder, std::string* error) {
    common::Process::Setup setup;
    setup.args = {ffmpeg, "-hide_banner", "-nostdin", "-encoders"};
    setup.out = common::Process::Stream::Pipe;
    setup.err = common::Process::Stream::Null;
    std::unique_ptr<common::Process> child = common::Process::Start(setup, error);
    if (!child)
        return false;
    const std::string listing = child->Output();
    child->Wait(INT64_MAX);
    // Lines read " V....D libx264   description": flags, then the name.
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t flags = line.find_first_not_of(' ');
        if (flags == std::string::npos)
            continue;
        const size_t name = line.find_first_not_of(' ', line.find(' ', flags));
        if (name != std::string::npos && line.compare(name, encoder.size(), encoder) == 0 &&
            (name + encoder.size() == line.size() || line[name + encoder.size()] == ' '))
            return true;
    }
    *error = "this ffmpeg (" + ffmpeg + ") has no " + encoder + " encoder";
    return false;
}

std::unique_ptr<VideoPipe> VideoPipe::Start(const VideoRequest& request, std::string* error) {
    std::unique_ptr<VideoPipe> video(new VideoPipe);
    if (request.output)
        video->output = std::move(*request.output);
    else
        video->output = common::PendingFile::Begin(request.file, request.overwrite, error);
    if (!video->output)
        return nullptr;
    video->frames = request.frames;
    video->rate = request.format.rate;
    video->ffprobe = request.ffprobe;
    video->codec = request.format.codec;
    common::Process::Setup setup;
    setup.args = FfmpegArguments(request.format, host::Utf8Of(video->output->Temp()));
    setup.args.insert(setup.args.begin(), request.ffmpeg);
    setup.in = common::Process::Stream::Pipe;
    setup.err = common::Process::Stream::Pipe;
    setup.ownGroup = true;
    video->ffmpeg = common::Process::Start(setup, error);
    if (!video->ffmpeg)
        return nullptr;
    video->frameBytes = static_cast<size_t>(request.format.size.width) * request.format.size.height *
                        (request.format.codec->alpha ? 4 : 3);
    video->stallNs = static_cast<std::int64_t>(request.stallSeconds * 1e9);
    return video;
}

VideoPipe::~VideoPipe() = default;

std::string VideoPipe::ExitProblem() const {
    const common::ExitStatus status = ffmpeg->Status();
    const std::string problem = common::ExitProblem("ffmpeg", status);
    if (status.lost)
        return problem + ": the video is not trusted";
    if (problem.empty() || status.signal != 0)
        return problem;
    const std::string& messages = ffmpeg->Messages();
    if (messages.find("No space left on device") != std::string::npos)
        return "No space left on device: " + problem;
    const std::string last = LastLine(messages);
    return last.empty() ? problem : problem + ": " + last;
}

bool VideoPipe::Write(const host::Image& frame, std::string* error) {
    if (!output || frame.pixels.size() != frameBytes) {
        *error = "internal: a video frame of the wrong shape";
        return false;
    }
    switch (ffmpeg->Send(frame.pixels.data(), frameBytes, stallNs)) {
    case common::Process::Sent::All:
        return true;
    case common::Process::Sent::Interrupted:
        *error = "interrupted";
        return false;
    case common::Process::Sent::Stalled:
        *error = "ffmpeg took no whole frame in " + Seconds(static_cast<double>(stallNs) / 1e9) +
                 " s and was stopped (--stall-timeout)";
        return false;
    case common::Process::Sent::Closed:
        break;
    }
    *error = "ffmpeg stopped reading frames";
    if (!ffmpeg->Wait(common::RealMonotonicNs() + 2000000000))
        return false;
    const std::string problem = ExitProblem();
    *error += problem.empty() ? " (it exited)" : " (" + problem + ")";
    return false;
}

bool VideoPipe::Running(std::string* error) {
    if (!ffmpeg->Wait(0))
        return true;
    const std::string problem = ExitProblem();
    *error = "ffmpeg ended before the first frame" + (problem.empty() ? std::string() : " (" + problem + ")");
    return false;
}

bool VideoPipe::Finish(std::string* error) {
    if (!output) {
        *error = "internal: the video was already finished";
        return false;
    }
    ffmpeg->CloseInput();
    // Still encoding counts as progress: the file grows until ffmpeg is done.
    std::int64_t lastProgressNs = common::RealMonotonicNs();
    std::uintmax_t lastSize = 0;
    while (!ffmpeg->Wait(std::min(lastProgressNs + stallNs, common::RealMonotonicNs() + 1000000000))) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(output->Temp(), ec);
        if (!ec && size != lastSize) {
            lastSize = size;
            lastProgressNs = common::RealMonotonicNs();
        } else if (common::RealMonotonicNs() - lastProgressNs >= stallNs) {
            ffmpeg->Stop();
            *error = "ffmpeg wrote nothing for " + Seconds(static_cast<double>(stallNs) / 1e9) +
                     " s after the last frame and was stopped (--stall-timeout)";
            return false;
        }
        if (common::Interrupted()) {
            ffmpeg->Stop();
            *error = "interrupted";
            return false;
        }
    }
    const std::string problem = ExitProblem();
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(output->Temp(), ec);
    if (ec || bytes == 0) {
        *error = "ffmpeg exited without writing " + host::Utf8Of(output->Final());
        return false;
    }
    std::string range;
    if (!VerifyVideo(ffprobe, host::Utf8Of(output->Temp()), frames, rate, common::RealMonotonicNs() + stallNs,
                     error, &range)) {
        // Named as the user knows it, not by its temporary name.
        const std::string temp = host::Utf8Of(output->Temp());
        for (size_t at = error->find(temp); at != std::string::npos; at = error->find(temp, at))
            error->replace(at, temp.size(), host::Utf8Of(output->Final()));
        return false;
    }
    if (!output->Commit(error))
        return false;
    output.reset();
    note = ColourTagNote(*codec, range);
    return true;
}

} // namespace tools::render
