// ffgl-host render PATH: frames of one plug-in instance as PNG files and/or a
// video, paced like a live host or, with --offline, on a virtual clock that
// makes the render repeatable. Owns its headless context for the whole run.
#include "tools/common/Command.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/Size.h"
#include "tools/render/RenderArgs.h"
#include "tools/render/RenderPixels.h"
#include "tools/render/RenderProgress.h"
#include "tools/render/RenderSession.h"
#include "tools/render/RenderTime.h"
#include "tools/render/RenderVideo.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <time.h>

namespace tools::render {

namespace {

struct RenderOptions {
    std::string path;
    std::string size = "1920x1080";
    std::string fps = "60";
    double seconds = 5;
    std::int64_t frames = -1;
    std::vector<std::string> sets;
    std::string out;
    std::string video;
    std::string background = "transparent";
    bool offline = false;
    bool strict = false;
};

std::string FrameName(std::int64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(n));
    return name;
}

void SleepUntil(std::int64_t deadlineNs) {
    // Real time straight from the kernel: sleeping never meets the offline clock.
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

struct Run {
    common::Size size;
    FrameRate rate;
    common::Background background = common::Background::Transparent;
    std::int64_t frames = 0;
    std::vector<common::ParamValue> values;
};

// The GL context, the offline clock, the instance with its values and the
// video pipe, in that order.
int StartRender(const RenderOptions& options, const Run& run, RenderSession& session,
                std::unique_ptr<VideoPipe>& video) {
    std::string error;
    if (!session.StartGL(run.size.width, run.size.height, &error))
        return Fail(common::ExitFailure, error);
    if (options.offline && !common::StartOfflineClock(session.Path(), common::OfflineStartNs, &error))
        return Fail(common::ExitFailure, error);
    if (!session.Instantiate(&error) || !session.Apply(run.values, &error))
        return Fail(common::ExitPluginFailed, error);
    if (!session.ReportProblems(options.strict))
        return common::ExitFailure;
    if (!options.video.empty()) {
        video = VideoPipe::Start(FindOnPath("ffmpeg"), options.video, run.size.width, run.size.height,
                                 run.rate, &error);
        if (!video)
            return Fail(common::ExitFailure, error);
    }
    return common::ExitOk;
}

// What the frame loop saw of the clock, for the summary.
struct Pace {
    std::int64_t startNs = 0;
    std::vector<std::int64_t> readings;
    std::int64_t late = 0;
};

// Frame n's time: set on the offline clock, or waited for in real time.
void PaceFrame(const RenderOptions& options, const Run& run, std::int64_t n, Pace& pace) {
    const std::int64_t frameNs = FrameTimeNs(n, run.rate);
    if (options.offline) {
        common::SetOfflineTime(common::OfflineStartNs + frameNs);
        pace.readings.push_back(common::OfflineStartNs + frameNs);
        return;
    }
    const std::int64_t now = common::RealMonotonicNs();
    if (now < pace.startNs + frameNs)
        SleepUntil(pace.startNs + frameNs);
    else if (n > 0 && now - (pace.startNs + frameNs) > FrameTimeNs(1, run.rate))
        ++pace.late;
    pace.readings.push_back(common::RealMonotonicNs());
}

// Frame n as a PNG file and as a video frame, whichever were asked for.
bool WriteFrame(const RenderOptions& options, const Run& run, std::int64_t n,
                const std::vector<std::uint8_t>& pixels, VideoPipe* video, std::string* error) {
    if (!options.out.empty()) {
        const host::Image picture = FramePicture(pixels, run.size.width, run.size.height, run.background);
        const std::string file = (std::filesystem::path(options.out) / FrameName(n)).string();
        if (!host::WritePng(file, picture, error, true))
            return false;
    }
    // Video has no alpha: a transparent render goes over black there.
    const common::Background videoBackground =
        run.background == common::Background::Transparent ? common::Background::Black : run.background;
    return !video ||
           video->Write(FramePicture(pixels, run.size.width, run.size.height, videoBackground), error);
}

void PrintSummary(const RenderOptions& options, const Run& run, const Pace& pace, std::int64_t wallNs,
                  const RenderSession& session) {
    const double wall = static_cast<double>(wallNs) / 1e9;
    std::printf("rendered %lld frames of %dx%d at %s fps, %s clock (%.3f s of plug-in time)\n",
                static_cast<long long>(run.frames), run.size.width, run.size.height, options.fps.c_str(),
                options.offline ? "offline" : "real-time",
                static_cast<double>(FrameTimeNs(run.frames, run.rate)) / 1e9);
    std::printf("  wall time %.2f s, %.1f fps achieved\n", wall,
                wall > 0 ? static_cast<double>(run.frames) / wall : 0.0);
    std::printf("  steps (expected at a 60 Hz cadence) %lld\n",
                static_cast<long long>(ExpectedSteps(pace.readings)));
    if (pace.late > 0)
        std::printf("  %lld frames started late: the machine is slower than real time at this size\n",
                    static_cast<long long>(pace.late));
    if (!options.out.empty() && run.frames > 0)
        std::printf("  frames %s .. %s in %s\n", FrameName(0).c_str(), FrameName(run.frames - 1).c_str(),
                    options.out.c_str());
    if (!options.video.empty())
        std::printf("  video %s\n", options.video.c_str());
    if (session.ProblemCount() > 0)
        std::printf("  %d problem(s) reported by the host checks\n", session.ProblemCount());
}

// Everything after the plug-in is loaded and the options are checked. The
// caller closes the session whatever this returns.
int RenderFrames(const RenderOptions& options, const Run& run, RenderSession& session) {
    std::unique_ptr<VideoPipe> video;
    if (const int started = StartRender(options, run, session, video); started != common::ExitOk)
        return started;
    std::string error;
    Pace pace;
    Progress progress(run.frames, "render");
    pace.startNs = common::RealMonotonicNs();
    for (std::int64_t n = 0; n < run.frames; ++n) {
        PaceFrame(options, run, n, pace);
        if (!session.Frame(static_cast<double>(FrameTimeNs(n, run.rate)) / 1e9, &error))
            return Fail(common::ExitPluginFailed, error + " (frame " + std::to_string(n) + ")");
        if (!session.ReportProblems(options.strict))
            return common::ExitFailure;
        if (!WriteFrame(options, run, n, session.Read(), video.get(), &error))
            return Fail(common::ExitFailure, error);
        progress.Update(n + 1);
    }
    progress.Finish();
    const std::int64_t wallNs = common::RealMonotonicNs() - pace.startNs;
    if (video && !video->Finish(&error))
        return Fail(common::ExitFailure, error);
    if (!session.Deinstantiate())
        return Fail(common::ExitPluginFailed, "the plug-in refused to deinstantiate");
    if (!session.ReportProblems(options.strict))
        return common::ExitFailure;
    PrintSummary(options, run, pace, wallNs, session);
    return common::ExitOk;
}

int RunRender(const RenderOptions& options) {
    Run run;
    std::string error;
    const std::optional<common::Size> size = common::SizeOption("--size", options.size, &error);
    const std::optional<FrameRate> rate = RateOption(options.fps, &error);
    if (!size || !rate)
        return Fail(common::ExitUsage, error);
    run.size = *size;
    run.rate = *rate;
    const std::optional<common::Background> background = ParseBackground(options.background);
    if (!background)
        return Fail(common::ExitUsage,
                    "--background expects transparent, black or checker, not '" + options.background + "'");
    run.background = *background;
    run.frames = options.frames >= 0 ? options.frames : FramesIn(options.seconds, run.rate);
    if (run.frames < 1)
        return Fail(common::ExitUsage, "nothing to render: --seconds or --frames gives no frame");
    if (options.out.empty() && options.video.empty())
        return Fail(common::ExitUsage, "say where the frames go: --out DIR and/or --video FILE");
    if (!options.video.empty() && !VideoUnavailable().empty())
        return Fail(common::ExitFailure, VideoUnavailable());
    if (!options.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.out, ec);
        if (!std::filesystem::is_directory(options.out, ec))
            return Fail(common::ExitFailure, "cannot make the output folder " + options.out);
    }

    int exitCode = common::ExitFailure;
    std::unique_ptr<RenderSession> session = RenderSession::Open(options.path, &exitCode);
    if (!session)
        return exitCode;
    std::vector<std::string> warnings;
    const auto values = common::ResolveParams(session->Description(), options.sets, &error, &warnings);
    if (!values) {
        session->Close();
        return Fail(common::ExitUsage, error);
    }
    for (const std::string& w : warnings)
        common::Complain("warning: " + w);
    run.values = *values;

    exitCode = RenderFrames(options, run, *session);
    common::StopOfflineClock();
    session->Close();
    const std::string repeats = session->RepeatSummary();
    if (!repeats.empty())
        common::Complain(repeats);
    return exitCode;
}

} // namespace

common::Command AddRender(CLI::App& parent) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* app =
        parent.add_subcommand("render", "Render frames of a source plug-in to PNG files or a video");
    app->add_option("PATH", options->path, "The plug-in library (.so)")->required();
    app->add_option("--size", options->size, "Frame size, WIDTHxHEIGHT")->capture_default_str();
    app->add_option("--fps", options->fps, "Frames per second: 60, 29.97 or 30000/1001")
        ->capture_default_str();
    app->add_option("--seconds", options->seconds, "Length of the render")->capture_default_str();
    app->add_option("--frames", options->frames, "Number of frames (instead of --seconds)");
    app->add_option("--set", options->sets,
                    "Parameter value, Name=Value (repeatable): options by element name, switches on/off")
        ->type_size(1)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->add_option("--out", options->out, "Folder for frame-00000.png, frame-00001.png, ...");
    app->add_option("--video", options->video, "Video file written by ffmpeg (H.264), e.g. out.mp4");
    app->add_option("--background", options->background,
                    "transparent (straight-alpha PNG), black or checker (opaque); video uses black for "
                    "transparent")
        ->capture_default_str();
    app->add_flag("--offline", options->offline,
                  "Advance the plug-in's clock by exactly one frame per frame: repeatable renders");
    app->add_flag("--strict", options->strict, "Fail on any GL state or GL error problem instead of warning");
    return {app, [options] { return RunRender(*options); }};
}

} // namespace tools::render
