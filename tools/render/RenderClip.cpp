// Every refusal names the option at fault and what would be accepted; checks
// that cost nothing run before the plug-in is loaded, so a mistyped command
// fails at once rather than after a long render.
#include "tools/render/RenderClip.h"

#include "host/Utf8Path.h"
#include "tools/common/Command.h"
#include "tools/common/FrameOptions.h"
#include "tools/common/FramePicture.h"
#include "tools/common/Number.h"
#include "tools/common/OutputFile.h"
#include "tools/common/PngFile.h"
#include "tools/render/RenderVideo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tools::render {

namespace fs = std::filesystem;

void AddClipOptions(CLI::App* app, ClipOptions* options) {
    app->add_option("--codec", options->codec,
                    "Video codec: h264, hap, hap-alpha, prores4444, png, qtrle, vp9-alpha or ffv1; "
                    "'list' shows what each is for")
        ->type_name("NAME")
        ->capture_default_str()
        ->each([](const std::string& value) {
            if (value == "list") {
                if (!VideoBuilt())
                    throw CLI::ValidationError(VideoUnavailable());
                std::fputs(CodecList().c_str(), stdout);
                throw CLI::Success();
            }
        });
    app->add_flag("--premultiplied", options->premultiplied,
                  "Keep the plug-in's premultiplied colour in an alpha video instead of straight alpha");
    app->add_option("--loop", options->loop,
                    "A seamless loop of this many seconds (implies --offline; instead of --seconds/--frames)")
        ->type_name("SECONDS");
    app->add_option(
           "--crossfade", options->crossfade,
           "Seconds at the end of a loop that blend into what precedes its first frame; 0 is a hard cut "
           "that jumps")
        ->type_name("SECONDS")
        ->capture_default_str();
    app->add_option("--still", options->still, "One straight-alpha PNG picture (implies --offline)")
        ->type_name("FILE.png");
    app->add_option("--at", options->at, "Plug-in time of the still, in seconds after instantiation")
        ->type_name("SECONDS")
        ->capture_default_str();
    app->add_option("--preroll", options->preroll,
                    "Seconds drawn after instantiation before the first frame written")
        ->type_name("SECONDS")
        ->capture_default_str();
    app->add_option("--substeps", options->substeps,
                    "Plug-in frames drawn per frame written (default: enough to reach 20 fps)")
        ->type_name("N");
    app->add_flag("--overwrite", options->overwrite,
                  "Replace an existing video or still, or the frames already in --out (removed first)");
    app->add_option("--stall-timeout", options->stallSeconds,
                    "Seconds ffmpeg may take no frame data (or write nothing once they are in) before it "
                    "counts as stalled")
        ->type_name("SECONDS")
        ->capture_default_str();
}

void NoteGiven(const CLI::App& app, ClipOptions* options) {
    options->secondsGiven = app.count("--seconds") > 0;
    options->framesGiven = app.count("--frames") > 0;
    options->codecGiven = app.count("--codec") > 0;
    options->loopGiven = app.count("--loop") > 0;
    options->crossfadeGiven = app.count("--crossfade") > 0;
    options->atGiven = app.count("--at") > 0;
    options->prerollGiven = app.count("--preroll") > 0;
}

namespace {

std::string Names() {
    std::string names;
    for (const Codec& c : Codecs())
        names += std::string(names.empty() ? "" : ", ") + c.name;
    return names;
}

bool Taken(const std::string& file, bool overwrite, std::string* error) {
    std::string why;
    if (common::PendingFile::Begin(file, overwrite, &why))
        return false;
    *error = why;
    return true;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

std::string Ordinal(int n) {
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

std::string Bytes(std::uintmax_t bytes) {
    char text[32];
    if (bytes >= 1000000)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
    return text;
}

// Sets the exit code and the reason, for a check that fails.
bool Refuse(int code, int* exitCode, std::string* error, const std::string& why) {
    *exitCode = code;
    *error = why;
    return false;
}

// The video's codec against its name, the size and this machine's ffmpeg;
// false with the exit code and the reason.
bool CheckVideo(const ClipOptions& options, const ClipRequest& request, ClipSetup* setup, int* exitCode,
                std::string* error) {
    setup->codec = FindCodec(options.codec);
    if (!setup->codec)
        return Refuse(common::ExitUsage, exitCode, error,
                      "unknown codec '" + options.codec + "'; choose one of " + Names() +
                          " (--codec list says what each is for)");
    const std::string extension = ExtensionProblem(*setup->codec, request.video);
    if (!extension.empty())
        return Refuse(common::ExitUsage, exitCode, error, extension);
    const std::string size = SizeProblem(*setup->codec, request.size);
    if (!size.empty())
        return Refuse(common::ExitUsage, exitCode, error, size);
    if (options.premultiplied && request.background != common::Background::Transparent)
        return Refuse(common::ExitUsage, exitCode, error,
                      "--premultiplied keeps the alpha, which an opaque --background fills: use one of them");
    if (options.premultiplied && std::string(setup->codec->name) == "png")
        return Refuse(common::ExitUsage, exitCode, error,
                      "--premultiplied is refused for png: PNG holds straight alpha by definition");
    if (options.premultiplied && !setup->codec->alpha)
        return Refuse(common::ExitUsage, exitCode, error,
                      std::string("--premultiplied needs a codec with alpha; ") + setup->codec->name +
                          " has none");
    const std::string unavailable = VideoUnavailable();
    if (!unavailable.empty())
        return Refuse(common::ExitFailure, exitCode, error, unavailable);
    const std::string ffmpeg = common::FindOnPath("ffmpeg");
    if (!FfmpegHasEncoder(ffmpeg, setup->codec->encoder, error))
        return Refuse(common::ExitFailure, exitCode, error,
                      *error + ", which --codec " + setup->codec->name + " needs");
    std::optional<common::PendingFile> output =
        common::PendingFile::Begin(request.video, options.overwrite, error);
    if (!output)
        return Refuse(common::ExitFailure, exitCode, error, *error);
    setup->output = std::make_shared<common::PendingFile>(std::move(*output));
    return true;
}

// One frame at --at as the still: its options against the rest of the
// command line; false with the exit code and the reason.
bool PlanStill(const ClipOptions& options, const ClipRequest& request, ClipSetup* setup, int* exitCode,
               std::string* error) {
    if (!request.video.empty() || !request.out.empty() || options.loopGiven)
        return Refuse(common::ExitUsage, exitCode, error,
                      "--still writes one picture: use it without --video, --out and --loop");
    if (options.secondsGiven || options.framesGiven)
        return Refuse(common::ExitUsage, exitCode, error,
                      "--still takes its time from --at, not --seconds or --frames");
    if (options.prerollGiven)
        return Refuse(common::ExitUsage, exitCode, error,
                      "--at counts from instantiation: use it without --preroll");
    const std::optional<double> at = common::SecondsOrZeroOption("--at", options.at, error);
    if (!at)
        return Refuse(common::ExitUsage, exitCode, error, *error);
    if (!HasExtension(options.still, ".png"))
        return Refuse(common::ExitUsage, exitCode, error,
                      "--still writes a PNG file: name it " + SuggestedName(options.still, ".png"));
    if (Taken(options.still, options.overwrite, error))
        return Refuse(common::ExitFailure, exitCode, error, *error);
    setup->plan.preroll = common::FramesIn(*at, setup->plan.rate);
    setup->plan.frames = 1;
    setup->offline = true;
    return true;
}

} // namespace

std::optional<ClipSetup> PlanClip(const ClipOptions& options, const ClipRequest& request, int* exitCode,
                                  std::string* error) {
    ClipSetup setup;
    setup.offline = request.offline;
    ClipPlan& plan = setup.plan;
    plan.rate = request.rate;
    plan.frames = request.frames;
    auto usage = [&](const std::string& why) {
        *exitCode = common::ExitUsage;
        *error = why;
        return std::nullopt;
    };
    const std::optional<double> preroll = common::SecondsOrZeroOption("--preroll", options.preroll, error);
    if (!preroll)
        return usage(*error);
    const std::optional<double> stall =
        common::PositiveOption("--stall-timeout", options.stallSeconds, common::MaxSeconds, error);
    if (!stall)
        return usage(*error);
    setup.stallSeconds = *stall;
    std::optional<std::int64_t> substeps = 0;
    if (!options.substeps.empty() &&
        !(substeps = common::WholeOption("--substeps", options.substeps, 1, 1000, error)))
        return usage(*error);

    if (!request.video.empty()) {
        if (!CheckVideo(options, request, &setup, exitCode, error))
            return std::nullopt;
    } else if (options.codecGiven) {
        return usage("--codec goes with --video");
    } else if (options.premultiplied) {
        return usage(options.still.empty()
                         ? "--premultiplied goes with --video"
                         : "--premultiplied is refused for --still: PNG holds straight alpha");
    }

    if (!options.still.empty()) {
        if (!PlanStill(options, request, &setup, exitCode, error))
            return std::nullopt;
    } else if (options.atGiven) {
        return usage("--at goes with --still");
    } else if (options.loopGiven) {
        if (options.secondsGiven || options.framesGiven)
            return usage("--loop sets the length: use it without --seconds or --frames");
        const std::optional<double> loop =
            common::PositiveOption("--loop", options.loop, common::MaxSeconds, error);
        if (!loop)
            return usage(*error);
        // 0 is a hard cut: a loop that jumps, asked for by name.
        const std::optional<double> crossfade =
            common::SecondsOrZeroOption("--crossfade", options.crossfade, error);
        if (!crossfade)
            return usage(*error);
        plan.frames = common::FramesIn(*loop, plan.rate);
        plan.crossfade = common::FramesIn(*crossfade, plan.rate);
        setup.hardCut = *crossfade == 0;
        if (plan.crossfade < 1 && !setup.hardCut)
            return usage("--crossfade " + options.crossfade + " gives no frame at this --fps");
        if (plan.crossfade >= plan.frames)
            return usage("--crossfade must be shorter than --loop");
        plan.preroll = std::max(common::FramesIn(*preroll, plan.rate), plan.crossfade);
        setup.offline = true;
    } else {
        if (options.crossfadeGiven)
            return usage("--crossfade goes with --loop");
        plan.preroll = common::FramesIn(*preroll, plan.rate);
    }
    plan.substeps = *substeps > 0 ? static_cast<int>(*substeps) : AutoSubsteps(plan.rate);
    if (plan.CallRate().Value() > SubstepFloorFps)
        plan.coarse = CoarsePreroll(plan.preroll, plan.crossfade);
    return setup;
}

VideoRequest VideoRequestFor(const ClipOptions& options, const ClipSetup& setup, const ClipRequest& request) {
    VideoRequest video;
    video.ffmpeg = common::FindOnPath("ffmpeg");
    video.format = {setup.codec, request.size, request.rate};
    video.file = request.video;
    video.overwrite = options.overwrite;
    video.stallSeconds = setup.stallSeconds;
    video.frames = setup.plan.frames;
    video.output = setup.output;
    return video;
}

bool WriteStill(const ClipOptions& options, const std::vector<std::uint8_t>& pixels, common::Size size,
                std::string* error) {
    const host::Image picture =
        common::FramePicture(pixels, size.width, size.height, common::Background::Transparent);
    return common::WritePngFile(options.still, picture, options.overwrite, false, error);
}

std::string CallName(const ClipPlan& plan, std::int64_t call) {
    const std::optional<std::int64_t> frame = plan.FrameOfCall(call);
    if (!frame)
        return "sub-step " + std::to_string(call);
    return (*frame < 0 ? "pre-roll frame " : "frame ") + std::to_string(*frame);
}

void PrintClipSummary(const ClipOptions& options, const ClipSetup& setup, const ClipRequest& request) {
    const ClipPlan& plan = setup.plan;
    const double fps = plan.rate.Value();
    if (setup.codec) {
        const Codec& codec = *setup.codec;
        std::error_code ec;
        const std::uintmax_t bytes = fs::file_size(host::PathOf(request.video), ec);
        const double seconds = static_cast<double>(plan.frames) / fps;
        char rate[64] = "";
        if (!ec && seconds > 0)
            std::snprintf(rate, sizeof rate, ", %.2f Mbit/s", static_cast<double>(bytes) * 8 / seconds / 1e6);
        std::printf("  video %s: %s (%s), %s%s\n", request.video.c_str(), codec.name, codec.pixelFormat,
                    ec ? "size unknown" : Bytes(bytes).c_str(), rate);
        const common::Size encoded = EncodedSize(codec, request.size);
        if (encoded != request.size)
            std::printf("  %s needs even sides: %dx%d was padded to %dx%d with a black edge\n", codec.name,
                        request.size.width, request.size.height, encoded.width, encoded.height);
        if (const std::string note = EncoderNote(codec, request.size); !note.empty())
            std::printf("  %s\n", note.c_str());
        if (!codec.alpha)
            std::printf("  no alpha in %s: composited over the --background (black for transparent)\n",
                        codec.name);
        else if (request.background != common::Background::Transparent)
            std::printf("  alpha: none, every pixel opaque: composited over the --background %s\n",
                        request.backgroundName.c_str());
        else if (options.premultiplied)
            std::printf("  alpha: colour left premultiplied; no container ffmpeg writes can say so, so tell "
                        "the player\n");
        else
            std::printf("  alpha: straight\n");
    }
    if (plan.crossfade > 0)
        std::printf("  seamless loop of %lld frames (%s): the last %lld (%s) blend into the frames before "
                    "frame 0\n",
                    static_cast<long long>(plan.frames),
                    Seconds(static_cast<double>(plan.frames) / fps).c_str(),
                    static_cast<long long>(plan.crossfade),
                    Seconds(static_cast<double>(plan.crossfade) / fps).c_str());
    if (setup.hardCut)
        std::printf("  loop of %lld frames (%s) with a hard cut (--crossfade 0): the last frame jumps to the "
                    "first\n",
                    static_cast<long long>(plan.frames),
                    Seconds(static_cast<double>(plan.frames) / fps).c_str());
    if (!options.still.empty())
        std::printf("  still %s\n", options.still.c_str());
    else if (plan.preroll > 0)
        std::printf(
            "  pre-roll: %s (%lld frames) drawn before frame 0 and not written, in %lld plug-in "
            "frames\n",
            Seconds(static_cast<double>(common::FrameTimeNs(plan.preroll, plan.rate)) / 1e9).c_str(),
            static_cast<long long>(plan.preroll),
            static_cast<long long>(plan.CoarseCalls() + (plan.preroll - plan.coarse) * plan.substeps));
    if (plan.substeps > 1)
        std::printf("  sub-steps: the plug-in was drawn at %.6g fps and every %s frame kept, so that no "
                    "time step exceeds %.3f s\n",
                    plan.CallRate().Value(), Ordinal(plan.substeps).c_str(), 1.0 / plan.CallRate().Value());
}

} // namespace tools::render
