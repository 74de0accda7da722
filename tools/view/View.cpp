// ffgl-host view PATH: the command line of the live preview window. Checks the
// options that need no plug-in here, so mistakes fail before a window opens;
// ViewApp.cpp does the rest.
#include "tools/common/Command.h"
#include "tools/common/Count.h"
#include "tools/common/FrameOptions.h"
#include "tools/common/Load.h"
#include "tools/common/Number.h"
#include "tools/common/ParamArgs.h"
#include "tools/view/ViewApp.h"

#include <memory>

namespace tools::view {

namespace {

struct ViewArgs {
    ViewOptions options;
    std::string size;
    std::string background;
    std::string format = "rgba8";
    std::string fps;
    std::vector<std::string> resizeAt;
    std::vector<std::string> keysAt;
};

// Frame numbers fit an int whatever is typed.
constexpr int MaxFrame = 999999999;

// A frame number of at least 1, or 0.
int FrameNumber(const std::string& text) {
    const std::int64_t frame = common::ParseWhole(text).value_or(0);
    return frame >= 1 && frame <= MaxFrame ? static_cast<int>(frame) : 0;
}

// Breaks after a comma so that no line of the help passes 80 columns.
std::string Wrapped(const std::string& text) {
    std::string out;
    size_t lineStart = 0;
    size_t lastBreak = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ') {
            if (i - lineStart > 72 && lastBreak != std::string::npos) {
                out[lastBreak] = '\n';
                lineStart = lastBreak + 1;
            }
            lastBreak = out.size();
            out += ' ';
            ++i;
        }
    }
    return out;
}

int Prepare(ViewArgs& args) {
    ViewOptions& o = args.options;
    if (!args.size.empty()) {
        const auto size = common::ParseSize(args.size);
        if (!size) {
            common::Complain("view: --size wants WIDTHxHEIGHT, e.g. 1024x576, not \"" + args.size + "\"");
            return common::ExitUsage;
        }
        o.windowSize = *size;
    }
    if (args.background.empty())
        o.background = o.picture.empty() ? common::Background::Checkerboard : common::Background::Picture;
    else if (args.background == "checkerboard")
        o.background = common::Background::Checkerboard;
    else if (args.background == "black")
        o.background = common::Background::Black;
    else if (args.background == "picture")
        o.background = common::Background::Picture;
    if (o.background == common::Background::Picture && o.picture.empty()) {
        common::Complain("view: --background picture needs --picture FILE");
        return common::ExitUsage;
    }
    if (!args.fps.empty()) {
        if (!o.offline) {
            common::Complain("view: --fps goes with --offline (a live window is paced by the display)");
            return common::ExitUsage;
        }
        std::string error;
        const auto rate = common::RateOption(args.fps, &error);
        if (!rate) {
            common::Complain("view: " + error);
            return common::ExitUsage;
        }
        o.rate = *rate;
    }
    o.format = args.format == "rgba16f" ? host::PixelFormat::RGBA16F : host::PixelFormat::RGBA8;
    if (!args.resizeAt.empty()) {
        const auto size = args.resizeAt.size() == 2 ? common::ParseSize(args.resizeAt[1]) : std::nullopt;
        const int frame = FrameNumber(args.resizeAt[0]);
        if (!size || frame < 1) {
            common::Complain(
                "view: --resize-at wants a frame number and WIDTHxHEIGHT, e.g. --resize-at 10 800x450");
            return common::ExitUsage;
        }
        o.resizeAtFrame = frame;
        o.resizeTo = *size;
    }
    for (size_t i = 0; i + 1 < args.keysAt.size(); i += 2) {
        const ScriptedKey k{FrameNumber(args.keysAt[i]), KeyNamed(args.keysAt[i + 1])};
        if (k.frame < 1 || k.key == '\0') {
            common::Complain("view: --key-at wants a frame number and one of the keys " + KeyNames() +
                             ", e.g. --key-at 5 R");
            return common::ExitUsage;
        }
        o.keys.push_back(k);
    }
    // The run stops after its last frame, before anything scheduled after it.
    auto pastTheEnd = [&](const char* option, int frame) {
        if (o.frames <= 0 || frame < o.frames)
            return false;
        common::Complain(std::string("view: ") + option + " " + std::to_string(frame) +
                         " comes after the last frame; with --frames " + std::to_string(o.frames) +
                         " it must be at most " + std::to_string(o.frames - 1));
        return true;
    };
    if (o.resizeAtFrame && pastTheEnd("--resize-at", *o.resizeAtFrame))
        return common::ExitUsage;
    for (const ScriptedKey& k : o.keys)
        if (pastTheEnd("--key-at", k.frame))
            return common::ExitUsage;
    if (!o.screenshot.empty() && o.frames <= 0) {
        common::Complain(
            "view: --screenshot FILE goes with --frames N (press S in the window for a screenshot)");
        return common::ExitUsage;
    }
    return common::ExitOk;
}

} // namespace

common::Command AddView(CLI::App& parent) {
    auto args = std::make_shared<ViewArgs>();
    ViewOptions& o = args->options;
    CLI::App* app =
        parent.add_subcommand("view", "Show a source plug-in live in a window, with a control panel");
    app->footer(Wrapped("Keys: " + KeysLine() + "."));
    app->add_option("PATH", o.path, common::PluginPathHelp)->required();
    // One value per --set, so a path after it is not taken for a second value.
    common::AddSetOption(app, &o.sets, "Parameter value before the first frame, Name=Value (repeatable)");
    app->add_option("--picture", o.picture, "A PNG or JPEG picture to show behind the plug-in")
        ->type_name("FILE");
    app->add_option("--background", args->background,
                    "What the plug-in is shown over (default: the picture if given)")
        ->type_name("checkerboard|black|picture")
        ->check(CLI::IsMember({"checkerboard", "black", "picture"}).description(""));
    app->add_option("--size", args->size, "Window size WIDTHxHEIGHT (default 1024x576)")->type_name("WxH");
    app->add_option("--format", args->format, "Host framebuffer format")
        ->type_name("rgba8|rgba16f")
        ->check(CLI::IsMember({"rgba8", "rgba16f"}).description(""))
        ->capture_default_str();
    app->add_flag("--twin", o.twin, "Show a second instance side by side");
    app->add_flag("--hide-panel", o.hidePanel, "Start with the panel hidden");
    app->add_option("--frames", o.frames, "Render this many frames, then exit (scripted mode)")
        ->type_name("N")
        ->transform(common::CountValue(1, MaxFrame));
    app->add_option("--screenshot", o.screenshot,
                    "With --frames: write the last frame, panel included, as PNG")
        ->type_name("FILE");
    app->add_flag("--offline", o.offline, "Advance the plug-in's clock by one --fps frame per frame drawn");
    app->add_option("--fps", args->fps, "With --offline: frames per second, e.g. 30 or 30000/1001")
        ->type_name("RATE=60");
    app->add_option("--resize-at", args->resizeAt, "Resize the window after frame N to WIDTHxHEIGHT")
        ->option_text("N WxH")
        ->expected(2);
    app->add_option("--key-at", args->keysAt, "Press a shortcut key after frame N (repeatable)")
        ->option_text("N KEY")
        ->type_size(2)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return {app, [args] {
                const int prepared = Prepare(*args);
                return prepared == common::ExitOk ? RunView(args->options) : prepared;
            }};
}

} // namespace tools::view
