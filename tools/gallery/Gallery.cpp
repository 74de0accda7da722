// ffgl-host gallery PATH --out FILE.png: one contact sheet of every element of
// an option parameter (the looks), each after a few seconds on the offline
// clock, over a checkerboard and on black. Owns its headless context.
#include "tools/common/Command.h"
#include "tools/common/FrameLoop.h"
#include "tools/common/FrameOptions.h"
#include "tools/common/FramePicture.h"
#include "tools/common/FrameTime.h"
#include "tools/common/Interrupt.h"
#include "tools/common/Load.h"
#include "tools/common/Lower.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/PngFile.h"
#include "tools/common/Progress.h"
#include "tools/common/RenderSession.h"
#include "tools/common/Size.h"
#include "tools/gallery/GallerySheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace tools::gallery {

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

// The plug-in's own black background, when it has one: an option parameter
// (other than the one iterated) with an element named Black, preferably the
// one called Background.
std::optional<common::ParamValue> BlackBackground(const host::PluginDescription& d, FFUInt32 iterated) {
    std::optional<common::ParamValue> found;
    for (const host::ParameterDescription& p : d.parameters) {
        if (p.type != FF_TYPE_OPTION || p.index == iterated)
            continue;
        for (const host::Element& e : p.elements) {
            if (!common::SameIgnoringCase(e.name, "Black"))
                continue;
            common::ParamValue v;
            v.index = p.index;
            v.name = p.name;
            v.value = e.value;
            if (!found || common::SameIgnoringCase(p.name, "Background"))
                found = v;
        }
    }
    return found;
}

// One row of the sheet: the swept parameter's value and its label.
struct SweepRow {
    std::string label;
    common::ParamValue value;
};

struct Plan {
    common::Size tile;
    common::FrameRate rate;
    std::int64_t frames = 0;
    std::string overName;
    FFUInt32 overIndex = 0;
    bool elements = true; // an option's elements rather than given values
    std::vector<SweepRow> sweep;
    std::optional<common::ParamValue> black;
    std::vector<common::ParamValue> values;
    std::string settings; // the --set values, as the sheet shows them
};

// --over NAME: every element of that option parameter.
bool SweepElements(const host::PluginDescription& d, const std::string& name, Plan* plan,
                   std::string* error) {
    const host::ParameterDescription* over = nullptr;
    for (const host::ParameterDescription& p : d.parameters)
        if (p.type == FF_TYPE_OPTION && common::SameIgnoringCase(p.name, name))
            over = &p;
    if (!over || over->elements.empty()) {
        *error = "the plug-in has no option parameter '" + name +
                 "' with elements to show; give values for any other (--over Name=a,b,c)";
        return false;
    }
    plan->overName = over->name;
    plan->overIndex = over->index;
    for (const host::Element& e : over->elements) {
        common::ParamValue v;
        v.index = over->index;
        v.name = over->name;
        v.value = e.value;
        plan->sweep.push_back({e.name, v});
    }
    return true;
}

// --over NAME=a,b,c: any parameter over the given values, each read as --set
// reads it.
bool SweepValues(const host::PluginDescription& d, const std::string& over, Plan* plan, std::string* error) {
    const size_t eq = over.find('=');
    const std::string name = over.substr(0, eq);
    const std::string list = over.substr(eq + 1);
    plan->elements = false;
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string text = list.substr(start, comma - start);
        std::string warning;
        const std::optional<common::ParamValue> v =
            common::ResolveParam(d, name + "=" + text, error, &warning);
        if (!v) {
            *error = "--over: " + *error;
            return false;
        }
        if (!warning.empty())
            common::Complain("warning: " + warning);
        plan->overName = v->name;
        plan->overIndex = v->index;
        plan->sweep.push_back({v->name + " = " + common::ValueText(d, *v), *v});
        start = comma + 1;
    }
    return true;
}

// The sweep, the --set values beside it and the plug-in's black background.
bool PlanSweep(const GalleryOptions& options, const common::RenderSession& session, Plan* plan,
               std::string* error) {
    const host::PluginDescription& d = session.Description();
    if (!(options.over.find('=') == std::string::npos ? SweepElements(d, options.over, plan, error)
                                                      : SweepValues(d, options.over, plan, error)))
        return false;
    const auto values = common::SetValues(session, options.sets, error);
    if (!values)
        return false;
    plan->values = *values;
    for (const common::ParamValue& v : plan->values) {
        if (v.index == plan->overIndex) {
            *error = "--over " + plan->overName + " sweeps it: leave it out of --set";
            return false;
        }
        plan->settings += (plan->settings.empty() ? "" : ", ") + v.name + " = " + common::ValueText(d, v);
    }
    plan->black = BlackBackground(d, plan->overIndex);
    return true;
}

// Sets the offline clock to frame n and returns its time in seconds.
double OfflineSeconds(const Plan& plan, std::int64_t n) {
    const std::int64_t frameNs = common::FrameTimeNs(n, plan.rate);
    common::SetOfflineTime(common::OfflineStartNs + frameNs);
    return static_cast<double>(frameNs) / 1e9;
}

// One row of the sheet: a fresh instance showing the sweep's value, drawn
// for the plan's frames, read back over a checkerboard and on black.
int DrawRow(const GalleryOptions& options, const Plan& plan, const SweepRow& element,
            common::RenderSession& session, common::Progress& progress, std::int64_t done, SheetRow* row) {
    std::string error;
    std::vector<common::ParamValue> values = {element.value};
    values.insert(values.end(), plan.values.begin(), plan.values.end());
    common::SetOfflineTime(common::OfflineStartNs);
    if (!session.Instantiate(&error) || !session.Apply(values, &error))
        return common::Fail(common::ExitPluginFailed, error + " (" + element.label + ")");
    common::FrameCalls calls;
    calls.count = plan.frames;
    calls.strict = options.strict;
    calls.done = done;
    calls.time = [&](std::int64_t n) { return OfflineSeconds(plan, n); };
    calls.name = [&](std::int64_t) { return element.label; };
    calls.drawn = [](std::int64_t, std::string*) { return true; };
    if (const int drawn = common::RunFrames(session, calls, progress); drawn != common::ExitOk)
        return drawn;
    const int square = std::max(4, plan.tile.height / 18);
    row->name = element.label;
    const std::vector<std::uint8_t> transparent = session.Read();
    row->overChecker = common::FramePicture(transparent, plan.tile.width, plan.tile.height,
                                            common::Background::Checkerboard, square);
    if (plan.black) {
        // The same moment again, the clock held, with the plug-in's own
        // black background.
        const double seconds = static_cast<double>(common::FrameTimeNs(plan.frames - 1, plan.rate)) / 1e9;
        if (!session.Apply({*plan.black}, &error) || !session.Frame(seconds, &error))
            return common::Fail(common::ExitPluginFailed, error + " (" + element.label + " on black)");
        row->onBlack = common::FramePicture(session.Read(), plan.tile.width, plan.tile.height,
                                            common::Background::Black);
    } else {
        row->onBlack =
            common::FramePicture(transparent, plan.tile.width, plan.tile.height, common::Background::Black);
    }
    if (!session.Deinstantiate())
        return common::Fail(common::ExitPluginFailed,
                            "the plug-in refused to deinstantiate (" + element.label + ")");
    return session.ReportProblems(options.strict) ? common::ExitOk : common::ExitFailure;
}

int RenderSheet(const GalleryOptions& options, const Plan& plan, common::RenderSession& session) {
    std::string error;
    if (!session.StartGL(plan.tile.width, plan.tile.height, &error))
        return common::Fail(common::ExitFailure, error);
    if (!common::StartOfflineClock(session.LoadedFile(), common::OfflineStartNs, &error))
        return common::Fail(common::ExitFailure, error);

    std::vector<SheetRow> rows;
    common::Progress progress(static_cast<std::int64_t>(plan.sweep.size()) * plan.frames, "gallery");
    const std::int64_t startNs = common::RealMonotonicNs();
    for (const SweepRow& element : plan.sweep) {
        if (common::Interrupted())
            return common::InterruptExitCode();
        SheetRow row;
        const std::int64_t done = static_cast<std::int64_t>(rows.size()) * plan.frames;
        if (const int drawn = DrawRow(options, plan, element, session, progress, done, &row);
            drawn != common::ExitOk)
            return drawn;
        rows.push_back(std::move(row));
    }
    progress.Finish();
    const double wall = static_cast<double>(common::RealMonotonicNs() - startNs) / 1e9;

    const SheetLayout layout =
        LayoutSheet(plan.tile.width, plan.tile.height, static_cast<int>(rows.size()), !plan.settings.empty());
    char title[160];
    std::snprintf(title, sizeof title, "%s: %s after %.1f s", session.Description().info.name.c_str(),
                  plan.overName.c_str(),
                  static_cast<double>(common::FrameTimeNs(plan.frames, plan.rate)) / 1e9);
    const host::Image sheet = ComposeSheet(layout, title, rows, plan.settings);
    if (!common::WritePngFile(options.out, sheet, options.overwrite, false, &error))
        return common::Fail(common::ExitFailure, error);
    std::printf("gallery of %zu %s %s%s, %lld frame%s each at %dx%d on the offline clock, %.2f s wall time\n",
                rows.size(), plan.overName.c_str(), plan.elements ? "element" : "value",
                rows.size() == 1 ? "" : "s", static_cast<long long>(plan.frames), plan.frames == 1 ? "" : "s",
                plan.tile.width, plan.tile.height, wall);
    std::printf("  black tiles: %s\n", plan.black ? ("the plug-in's " + plan.black->name + " = Black").c_str()
                                                  : "composited over black by the host");
    if (!plan.settings.empty())
        std::printf("  settings: %s\n", plan.settings.c_str());
    std::printf("  sheet %dx%d written to %s\n", sheet.width, sheet.height, options.out.c_str());
    return common::ExitOk;
}

int RunGallery(const GalleryOptions& options) {
    common::InstallInterruptHandlers();
    Plan plan;
    std::string error;
    const std::optional<common::Size> tile = common::SizeOption("--tile", options.tile, &error);
    const std::optional<common::FrameRate> rate = common::RateOption(options.fps, &error);
    if (!tile || !rate)
        return common::Fail(common::ExitUsage, error);
    plan.tile = *tile;
    plan.rate = *rate;
    const std::optional<double> preroll = common::SecondsOrZeroOption("--preroll", options.preroll, &error);
    if (!preroll)
        return common::Fail(common::ExitUsage, error);
    const std::optional<double> seconds = common::SecondsOption(options.seconds, &error);
    if (!seconds)
        return common::Fail(common::ExitUsage, error);
    plan.frames = std::max<std::int64_t>(1, common::FramesIn(*preroll + *seconds, plan.rate));
    {
        // Refused before minutes of rendering, not after; checked again when written.
        std::optional<common::PendingFile> file =
            common::PendingFile::Begin(options.out, options.overwrite, &error);
        if (!file)
            return common::Fail(common::ExitFailure, error);
    }

    int exitCode = common::ExitFailure;
    std::unique_ptr<common::RenderSession> session = common::RenderSession::Open(options.path, &exitCode);
    if (!session)
        return exitCode;
    if (!PlanSweep(options, *session, &plan, &error)) {
        exitCode = common::ExitUsage;
    } else {
        exitCode = RenderSheet(options, plan, *session);
        error.clear();
    }
    return common::EndRun(*session, exitCode, error, "no sheet was written");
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
    app->add_option("--over", options->over,
                    "The option parameter whose elements are shown, or any parameter over given values, "
                    "each as --set reads it (Amount=0,0.25,0.5,1)")
        ->type_name("NAME[=V,V,...]")
        ->capture_default_str();
    common::AddSetOption(app, &options->sets,
                         "Parameter value for every picture, Name=Value (repeatable); shown under the title");
    app->add_flag("--overwrite", options->overwrite, "Replace the sheet if it exists");
    app->add_flag("--strict", options->strict, "Fail on any GL state or GL error problem instead of warning");
    return {app, [options] { return RunGallery(*options); }};
}

} // namespace tools::gallery
