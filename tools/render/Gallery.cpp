// ffgl-host gallery PATH --out FILE.png: one contact sheet of every element of
// an option parameter (the looks), each after a few seconds on the offline
// clock, over a checkerboard and on black. Owns its headless context.
#include "tools/common/Command.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/Size.h"
#include "tools/render/GallerySheet.h"
#include "tools/render/PngFile.h"
#include "tools/render/RenderArgs.h"
#include "tools/render/RenderPixels.h"
#include "tools/render/RenderProgress.h"
#include "tools/render/RenderSession.h"
#include "tools/render/RenderTime.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

namespace tools::render {

namespace {

struct GalleryOptions {
    std::string path;
    std::string out;
    std::string tile = "480x270";
    // Long enough for the start-up transient of a fresh instance to pass;
    // 20 fps keeps each frame within the 50 ms a 60 Hz plug-in takes per step.
    std::string fps = "20";
    std::string seconds = "8";
    std::string preroll = "0";
    std::string over = "Look";
    std::vector<std::string> sets;
    bool strict = false;
    bool overwrite = false;
};

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The plug-in's own black background, when it has one: an option parameter
// (other than the one iterated) with an element named Black, preferably the
// one called Background.
std::optional<common::ParamValue> BlackBackground(const host::PluginDescription& d, FFUInt32 iterated) {
    std::optional<common::ParamValue> found;
    for (const host::ParameterDescription& p : d.parameters) {
        if (p.type != FF_TYPE_OPTION || p.index == iterated)
            continue;
        for (const host::Element& e : p.elements) {
            if (!SameName(e.name, "Black"))
                continue;
            common::ParamValue v;
            v.index = p.index;
            v.name = p.name;
            v.value = e.value;
            if (!found || SameName(p.name, "Background"))
                found = v;
        }
    }
    return found;
}

struct Plan {
    common::Size tile;
    FrameRate rate;
    std::int64_t frames = 0;
    const host::ParameterDescription* over = nullptr;
    std::optional<common::ParamValue> black;
    std::vector<common::ParamValue> values;
};

int RenderSheet(const GalleryOptions& options, const Plan& plan, RenderSession& session) {
    std::string error;
    if (!session.StartGL(plan.tile.width, plan.tile.height, &error))
        return Fail(common::ExitFailure, error);
    if (!common::StartOfflineClock(session.Path(), common::OfflineStartNs, &error))
        return Fail(common::ExitFailure, error);

    const int square = std::max(4, plan.tile.height / 18);
    std::vector<SheetRow> rows;
    Progress progress(static_cast<std::int64_t>(plan.over->elements.size()) * plan.frames, "gallery");
    const std::int64_t startNs = common::RealMonotonicNs();
    for (const host::Element& element : plan.over->elements) {
        if (common::Interrupted())
            return common::InterruptExitCode();
        common::ParamValue look;
        look.index = plan.over->index;
        look.name = plan.over->name;
        look.value = element.value;
        std::vector<common::ParamValue> values = {look};
        values.insert(values.end(), plan.values.begin(), plan.values.end());
        common::SetOfflineTime(common::OfflineStartNs);
        if (!session.Instantiate(&error) || !session.Apply(values, &error))
            return Fail(common::ExitPluginFailed, error + " (" + element.name + ")");
        double seconds = 0;
        for (std::int64_t n = 0; n < plan.frames; ++n) {
            if (common::Interrupted())
                return common::InterruptExitCode();
            const std::int64_t frameNs = FrameTimeNs(n, plan.rate);
            seconds = static_cast<double>(frameNs) / 1e9;
            common::SetOfflineTime(common::OfflineStartNs + frameNs);
            if (!session.Frame(seconds, &error)) {
                session.ReportProblems(true);
                return Fail(common::ExitPluginFailed, error + " (" + element.name + ")");
            }
            if (!session.ReportProblems(options.strict))
                return common::ExitFailure;
            progress.Update(static_cast<std::int64_t>(rows.size()) * plan.frames + n + 1);
        }
        SheetRow row;
        row.name = element.name;
        const std::vector<std::uint8_t> transparent = session.Read();
        row.overChecker = FramePicture(transparent, plan.tile.width, plan.tile.height,
                                       common::Background::Checkerboard, square);
        if (plan.black) {
            // The same moment again, the clock held, with the plug-in's own
            // black background.
            if (!session.Apply({*plan.black}, &error) || !session.Frame(seconds, &error))
                return Fail(common::ExitPluginFailed, error + " (" + element.name + " on black)");
            row.onBlack =
                FramePicture(session.Read(), plan.tile.width, plan.tile.height, common::Background::Black);
        } else {
            row.onBlack =
                FramePicture(transparent, plan.tile.width, plan.tile.height, common::Background::Black);
        }
        if (!session.Deinstantiate())
            return Fail(common::ExitPluginFailed,
                        "the plug-in refused to deinstantiate (" + element.name + ")");
        if (!session.ReportProblems(options.strict))
            return common::ExitFailure;
        rows.push_back(std::move(row));
    }
    progress.Finish();
    const double wall = static_cast<double>(common::RealMonotonicNs() - startNs) / 1e9;

    const SheetLayout layout = LayoutSheet(plan.tile.width, plan.tile.height, static_cast<int>(rows.size()));
    char title[160];
    std::snprintf(title, sizeof title, "%s: %s after %.1f s", session.Description().info.name.c_str(),
                  plan.over->name.c_str(), static_cast<double>(FrameTimeNs(plan.frames, plan.rate)) / 1e9);
    const host::Image sheet = ComposeSheet(layout, title, rows);
    if (!WritePngFile(options.out, sheet, options.overwrite, false, &error))
        return Fail(common::ExitFailure, error);
    std::printf(
        "gallery of %zu %s element%s, %lld frame%s each at %dx%d on the offline clock, %.2f s wall time\n",
        rows.size(), plan.over->name.c_str(), rows.size() == 1 ? "" : "s",
        static_cast<long long>(plan.frames), plan.frames == 1 ? "" : "s", plan.tile.width, plan.tile.height,
        wall);
    std::printf("  black tiles: %s\n", plan.black ? ("the plug-in's " + plan.black->name + " = Black").c_str()
                                                  : "composited over black by the host");
    std::printf("  sheet %dx%d written to %s\n", sheet.width, sheet.height, options.out.c_str());
    return common::ExitOk;
}

int RunGallery(const GalleryOptions& options) {
    common::InstallInterruptHandlers();
    Plan plan;
    std::string error;
    const std::optional<common::Size> tile = common::SizeOption("--tile", options.tile, &error);
    const std::optional<FrameRate> rate = RateOption(options.fps, &error);
    if (!tile || !rate)
        return Fail(common::ExitUsage, error);
    plan.tile = *tile;
    plan.rate = *rate;
    const std::optional<double> preroll = SecondsOrZeroOption("--preroll", options.preroll, &error);
    if (!preroll)
        return Fail(common::ExitUsage, error);
    const std::optional<double> seconds = SecondsOption(options.seconds, &error);
    if (!seconds)
        return Fail(common::ExitUsage, error);
    plan.frames = std::max<std::int64_t>(1, FramesIn(*preroll + *seconds, plan.rate));
    {
        // Refused before minutes of rendering, not after; checked again when written.
        std::optional<common::PendingFile> file =
            common::PendingFile::Begin(options.out, options.overwrite, &error);
        if (!file)
            return Fail(common::ExitFailure, error);
    }

    int exitCode = common::ExitFailure;
    std::unique_ptr<RenderSession> session = RenderSession::Open(options.path, &exitCode);
    if (!session)
        return exitCode;
    const host::PluginDescription& d = session->Description();
    for (const host::ParameterDescription& p : d.parameters)
        if (p.type == FF_TYPE_OPTION && SameName(p.name, options.over))
            plan.over = &p;
    std::vector<std::string> warnings;
    const auto values = common::ResolveParams(d, options.sets, &error, &warnings);
    if (!plan.over || plan.over->elements.empty()) {
        error = "the plug-in has no option parameter '" + options.over + "' with elements to show";
        exitCode = common::ExitUsage;
    } else if (!values) {
        exitCode = common::ExitUsage;
    } else {
        for (const std::string& w : warnings)
            common::Complain("warning: " + w);
        plan.values = *values;
        plan.black = BlackBackground(d, plan.over->index);
        exitCode = RenderSheet(options, plan, *session);
        error.clear();
    }
    common::StopOfflineClock();
    session->Close();
    if (!error.empty())
        common::Complain(error);
    const std::string repeats = session->RepeatSummary();
    if (!repeats.empty())
        common::Complain(repeats);
    if (exitCode != common::ExitOk && common::Interrupted()) {
        common::Complain("interrupted: no sheet was written");
        return common::InterruptExitCode();
    }
    return exitCode;
}

} // namespace

common::Command AddGallery(CLI::App& parent) {
    auto options = std::make_shared<GalleryOptions>();
    CLI::App* app = parent.add_subcommand(
        "gallery", "One contact sheet of every look (an option parameter's elements) after a few seconds");
    app->add_option("PATH", options->path, "The plug-in library (.so)")->required();
    app->add_option("--out", options->out, "The sheet, a PNG file")->type_name("FILE")->required();
    app->add_option("--tile", options->tile, "Size of each picture, WIDTHxHEIGHT")
        ->type_name("WxH")
        ->capture_default_str();
    app->add_option("--seconds", options->seconds, "Plug-in time before each picture")
        ->type_name("SECONDS")
        ->capture_default_str();
    app->add_option("--preroll", options->preroll,
                    "Plug-in time drawn before the --seconds, to show a look past its start-up")
        ->type_name("SECONDS")
        ->capture_default_str();
    app->add_option("--fps", options->fps, "Frames per second of the offline clock")
        ->type_name("RATE")
        ->capture_default_str();
    app->add_option("--over", options->over, "The option parameter whose elements are shown")
        ->type_name("NAME")
        ->capture_default_str();
    app->add_option("--set", options->sets, "Parameter value for every picture, Name=Value (repeatable)")
        ->type_name("NAME=VALUE")
        ->type_size(1)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->add_flag("--overwrite", options->overwrite, "Replace the sheet if it exists");
    app->add_flag("--strict", options->strict, "Fail on any GL state or GL error problem instead of warning");
    return {app, [options] { return RunGallery(*options); }};
}

} // namespace tools::render
