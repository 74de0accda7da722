// ffgl-host render PATH: frames of one plug-in instance as PNG files and/or a
// video, paced like a live host or, with --offline, on a virtual clock that
// makes the render repeatable. Owns its headless context for the whole run.
#include "host/Utf8Path.h"
#include "tools/common/Command.h"
#include "tools/common/FrameLoop.h"
#include "tools/common/FrameOptions.h"
#include "tools/common/FramePicture.h"
#include "tools/common/FrameTime.h"
#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/Progress.h"
#include "tools/common/RenderSession.h"
#include "tools/common/Size.h"
#include "tools/render/FrameFolder.h"
#include "tools/render/FrameSpill.h"
#include "tools/render/RenderClip.h"
#include "tools/render/RenderVideo.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tools::render {

namespace {

struct RenderOptions {
    std::string path;
    std::string size = "1920x1080";
    std::string fps = "60";
    // Empty when not given: one of them, or neither for the default 5 s.
    std::string seconds;
    std::string frames;
    std::vector<std::string> sets;
    std::string out;
    std::string video;
    std::string background = "transparent";
    bool offline = false;
    bool strict = false;
    ClipOptions clip;
};

// More frames than this starting late is worth a hint.
constexpr std::int64_t FewLateFrames = 3;

struct Run {
    common::Size size;
    common::FrameRate rate;
    common::Background background = common::Background::Transparent;
    std::int64_t frames = 0;
    std::vector<common::ParamValue> values;
    ClipSetup clip;
    ClipRequest request;
};

// The GL context, the offline clock, the instance with its values and the
// video pipe, in that order.
int StartRender(const RenderOptions& options, const Run& run, common::RenderSession& session,
                std::unique_ptr<VideoPipe>& video) {
    std::string error;
    if (!session.StartGL(run.size.width, run.size.height, &error))
        return common::Fail(common::ExitFailure, error);
    if (run.clip.offline && !common::StartOfflineClock(session.LoadedFile(), common::OfflineStartNs, &error))
        return common::Fail(common::ExitFailure, error);
    if (!session.Instantiate(&error) || !session.Apply(run.values, &error))
        return common::Fail(common::ExitPluginFailed, error);
    if (!session.ReportProblems(options.strict))
        return common::ExitFailure;
    if (!options.video.empty()) {
        video = VideoPipe::Start(VideoRequestFor(options.clip, run.clip, run.request), &error);
        if (!video)
            return common::Fail(common::ExitFailure, error);
    }
    return common::ExitOk;
}

// What the frame loop saw of the clock, for the summary: the rendered span
// only, from frame 0 on, since the pre-roll is not in the clip.
struct Pace {
    std::int64_t startNs = 0;     // of the first call
    std::int64_t spanStartNs = 0; // of frame 0's call
    std::vector<std::int64_t> readings;
    std::int64_t late = 0;
};

// The time of plug-in call n: set on the offline clock, or waited for in
// real time.
void PaceFrame(const Run& run, std::int64_t n, Pace& pace) {
    const std::int64_t frameNs = run.clip.plan.CallTimeNs(n);
    const std::int64_t first = run.clip.plan.FirstFrameCall();
    if (n == first)
        pace.spanStartNs = common::RealMonotonicNs();
    if (run.clip.offline) {
        common::SetOfflineTime(common::OfflineStartNs + frameNs);
        if (n >= first)
            pace.readings.push_back(common::OfflineStartNs + frameNs);
        return;
    }
    const std::int64_t now = common::RealMonotonicNs();
    if (now < pace.startNs + frameNs)
        common::SleepUntil(pace.startNs + frameNs);
    else if (n > first && now - (pace.startNs + frameNs) > run.clip.plan.CallTimeNs(1))
        ++pace.late;
    if (n >= first)
        pace.readings.push_back(common::RealMonotonicNs());
}

// Frame n as the still, a PNG file and a video frame, whichever were asked for.
bool WriteFrame(const RenderOptions& options, const Run& run, std::int64_t n,
                const std::vector<std::uint8_t>& pixels, FrameFolder* folder, VideoPipe* video,
                std::string* error) {
    if (!options.clip.still.empty() && !WriteStill(options.clip, pixels, run.size, error))
        return false;
    if (folder) {
        const host::Image picture =
            common::FramePicture(pixels, run.size.width, run.size.height, run.background);
        if (!folder->Write(n, picture, error))
            return false;
    }
    return !video || video->Write(VideoFrame(*run.clip.codec, options.clip.premultiplied, run.background,
                                             pixels, run.size),
                                  error);
}

// In *frame the output frame of plug-in call n when it is one to write, its
// readback in pixels, blended for a loop's end; none for sub-steps and the
// pre-roll, whose frames a loop's crossfade needs are kept in the spill
// (in order, and taken back in the same order). False with why when they
// cannot be kept.
bool KeptFrame(const Run& run, std::int64_t call, common::RenderSession& session, FrameSpill* spill,
               std::vector<std::uint8_t>* pixels, std::optional<std::int64_t>* frame, std::string* why) {
    const ClipPlan& plan = run.clip.plan;
    *frame = plan.FrameOfCall(call);
    if (!*frame || (**frame < 0 && !plan.Keeps(**frame))) {
        frame->reset();
        return true;
    }
    *pixels = session.Read();
    if (**frame < 0) {
        frame->reset();
        return spill->Put(*pixels, why);
    }
    if (plan.PartnerOf(**frame)) {
        std::vector<std::uint8_t> partner;
        if (!spill->Take(&partner, why))
            return false;
        Crossfade(*pixels, partner, run.size.width, run.size.height, plan.PartnerWeight(**frame),
                  plan.crossfade, pixels);
    }
    return true;
}

// The rate as given, and as used when a decimal name stood for N*1000/1001.
std::string RateText(const std::string& given, common::FrameRate rate) {
    if (given.find('.') == std::string::npos || rate.den != 1001)
        return given + " fps";
    return given + " fps (" + std::to_string(rate.num) + "/" + std::to_string(rate.den) + ")";
}

// The clock the frames saw, the wall time and the pace.
void PrintPace(const RenderOptions& options, const Run& run, const Pace& pace, double wall) {
    std::printf("rendered %lld frame%s of %dx%d at %s, ", static_cast<long long>(run.frames),
                run.frames == 1 ? "" : "s", run.size.width, run.size.height,
                RateText(options.fps, run.rate).c_str());
    if (run.clip.offline)
        std::printf("offline clock (%.3f s of plug-in time)\n",
                    static_cast<double>(common::FrameTimeNs(run.frames, run.rate)) / 1e9);
    else
        // The plug-in saw the clock that passed; a slow render is a slow-motion clip.
        std::printf("real-time clock: %.3f s passed between the first and the last frame, the clip plays "
                    "that in %.3f s\n",
                    static_cast<double>(pace.readings.back() - pace.readings.front()) / 1e9,
                    static_cast<double>(common::FrameTimeNs(run.frames - 1, run.rate)) / 1e9);
    std::printf("  wall time %.2f s, %.1f fps achieved\n", wall,
                wall > 0 ? static_cast<double>(run.frames) / wall : 0.0);
    std::printf("  steps (expected at a 60 Hz cadence) %lld\n",
                static_cast<long long>(common::ExpectedSteps(pace.readings)));
    if (pace.late > 0)
        std::printf("  %lld frame%s started late: the machine is slower than real time at this size%s\n",
                    static_cast<long long>(pace.late), pace.late == 1 ? "" : "s",
                    pace.late > FewLateFrames
                        ? "; --offline gives every frame its exact time however long it takes"
                        : "");
}

void PrintSummary(const RenderOptions& options, const Run& run, const Pace& pace, std::int64_t wallNs,
                  const common::RenderSession& session) {
    const double wall = static_cast<double>(wallNs) / 1e9;
    if (!options.clip.still.empty()) {
        // One picture has a time but no rate.
        std::printf("rendered a still of %dx%d at %.3f s of plug-in time, offline clock\n", run.size.width,
                    run.size.height,
                    static_cast<double>(common::FrameTimeNs(run.clip.plan.preroll, run.rate)) / 1e9);
        std::printf("  wall time %.2f s\n", wall);
    } else {
        PrintPace(options, run, pace, wall);
    }
    if (!options.out.empty() && run.frames == 1)
        std::printf("  frame %s in %s\n", FrameName(0).c_str(), options.out.c_str());
    else if (!options.out.empty() && run.frames > 1)
        std::printf("  frames %s .. %s in %s\n", FrameName(0).c_str(), FrameName(run.frames - 1).c_str(),
                    options.out.c_str());
    PrintClipSummary(options.clip, run.clip, run.request);
    if (session.ProblemCount() > 0)
        std::printf("  %d problem(s) reported by the host checks\n", session.ProblemCount());
}

// Everything after the plug-in is loaded and the options are checked. The
// caller closes the session whatever this returns.
int RenderFrames(const RenderOptions& options, const Run& run, common::RenderSession& session,
                 FrameFolder* folder, FrameSpill* spill) {
    std::unique_ptr<VideoPipe> video;
    if (const int started = StartRender(options, run, session, video); started != common::ExitOk)
        return started;
    std::string error;
    Pace pace;
    std::vector<std::uint8_t> pixels;
    common::FrameCalls calls;
    calls.count = run.clip.plan.Calls();
    calls.strict = options.strict;
    calls.time = [&](std::int64_t call) {
        PaceFrame(run, call, pace);
        return static_cast<double>(run.clip.plan.CallTimeNs(call)) / 1e9;
    };
    calls.name = [&](std::int64_t call) { return CallName(run.clip.plan, call); };
    calls.drawn = [&](std::int64_t call, std::string* why) {
        std::optional<std::int64_t> n;
        if (!KeptFrame(run, call, session, spill, &pixels, &n, why))
            return false;
        // A refused output ends ffmpeg at once: say so now, not after the pre-roll.
        if (!n)
            return !video || video->Running(why);
        return WriteFrame(options, run, *n, pixels, folder, video.get(), why);
    };
    common::Progress progress(calls.count, "render");
    pace.startNs = common::RealMonotonicNs();
    const int drawn = common::RunFrames(session, calls, progress);
    if (drawn != common::ExitOk && !common::Interrupted())
        return drawn;
    progress.Finish();
    if (common::Interrupted())
        return common::InterruptExitCode();
    const std::int64_t wallNs = common::RealMonotonicNs() - pace.spanStartNs;
    if (video && !video->Finish(&error))
        return common::Fail(common::ExitFailure, error);
    if (folder && !folder->Finish(&error))
        return common::Fail(common::ExitFailure, error);
    if (!session.Deinstantiate())
        return common::Fail(common::ExitPluginFailed, "the plug-in refused to deinstantiate");
    if (!session.ReportProblems(options.strict))
        return common::ExitFailure;
    PrintSummary(options, run, pace, wallNs, session);
    return common::ExitOk;
}

int RunRender(const RenderOptions& options) {
    common::InstallInterruptHandlers();
    Run run;
    std::string error;
    const std::optional<common::Size> size = common::SizeOption("--size", options.size, &error);
    const std::optional<common::FrameRate> rate = common::RateOption(options.fps, &error);
    if (!size || !rate)
        return common::Fail(common::ExitUsage, error);
    run.size = *size;
    run.rate = *rate;
    const std::optional<common::Background> background = common::ParseBackground(options.background);
    if (!background)
        return common::Fail(common::ExitUsage, "--background expects transparent, black or checker, not '" +
                                                   options.background + "'");
    run.background = *background;
    const std::optional<std::int64_t> frames =
        common::FrameCount(options.seconds, options.frames, run.rate, &error);
    if (!frames)
        return common::Fail(common::ExitUsage, error);
    run.frames = *frames;
    if (options.out.empty() && options.video.empty() && options.clip.still.empty())
        return common::Fail(common::ExitUsage,
                            "say where the frames go: --out DIR and/or --video FILE, or --still FILE.png");
    run.request = {options.video, options.out,     run.size,       run.rate,
                   run.frames,    options.offline, run.background, options.background};
    int clipExit = common::ExitUsage;
    const std::optional<ClipSetup> clip = PlanClip(options.clip, run.request, &clipExit, &error);
    if (!clip)
        return common::Fail(clipExit, error);
    run.clip = *clip;
    run.frames = clip->plan.frames;
    std::optional<FrameFolder> folder;
    if (!options.out.empty() && !(folder = FrameFolder::Prepare(options.out, options.clip.overwrite, &error)))
        return common::Fail(common::ExitFailure, error);
    std::unique_ptr<FrameSpill> spill;
    if (run.clip.plan.crossfade > 0) {
        const std::string beside =
            !options.video.empty() ? options.video : host::Utf8Of(host::PathOf(options.out) / "frames");
        spill = FrameSpill::Open(beside, run.clip.plan.crossfade,
                                 static_cast<size_t>(run.size.width) * run.size.height * 4, &error);
        if (!spill)
            return common::Fail(common::ExitFailure, error);
    }

    int exitCode = common::ExitFailure;
    std::unique_ptr<common::RenderSession> session = common::RenderSession::Open(options.path, &exitCode);
    if (!session)
        return exitCode;
    const auto values = common::SetValues(*session, options.sets, &error);
    if (!values)
        return common::EndRun(*session, common::ExitUsage, error, "");
    run.values = *values;

    // Whatever was not finished went with its temporary file; a write cut
    // short by the signal is the interruption, not a failure of its own.
    return common::EndRun(*session,
                          RenderFrames(options, run, *session, folder ? &*folder : nullptr, spill.get()), "",
                          "only complete files are left");
}

} // namespace

common::Command AddRender(CLI::App& parent) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* app =
        parent.add_subcommand("render", "Render frames of a source plug-in to PNG files or a video");
    app->add_option("PATH", options->path, "The plug-in library (.so)")->required();
    app->add_option("--size", options->size, "Frame size, WIDTHxHEIGHT")
        ->type_name("WxH")
        ->capture_default_str();
    app->add_option("--fps", options->fps,
                    "Frames per second: 60, 12.5 or 30000/1001; 23.976, 29.97, 47.952, 59.94 and 119.88 "
                    "mean N*1000/1001 (30000/1001 for 29.97)")
        ->type_name("RATE")
        ->capture_default_str();
    app->add_option("--seconds", options->seconds, "Length of the render")
        ->type_name("SECONDS")
        ->default_str("5");
    app->add_option("--frames", options->frames, "Number of frames (instead of --seconds)")->type_name("N");
    common::AddSetOption(
        app, &options->sets,
        "Parameter value, Name=Value (repeatable): options by element name, switches on/off");
    app->add_option("--out", options->out, "Folder for frame-00000.png, frame-00001.png, ...")
        ->type_name("DIR");
    app->add_option("--video", options->video, "Video file written by ffmpeg (see --codec), e.g. out.mp4")
        ->type_name("FILE");
    app->add_option("--background", options->background,
                    "transparent (straight-alpha PNG and alpha video), black or checker (opaque, also in an "
                    "alpha codec: alpha all 255); a video without alpha uses black for transparent")
        ->type_name("transparent|black|checker")
        ->capture_default_str();
    app->add_flag("--offline", options->offline,
                  "Advance the plug-in's clock by exactly one frame per frame: repeatable renders");
    app->add_flag("--strict", options->strict, "Fail on any GL state or GL error problem instead of warning");
    AddClipOptions(app, &options->clip);
    return {app, [options, app] {
                NoteGiven(*app, &options->clip);
                return RunRender(*options);
            }};
}

} // namespace tools::render
