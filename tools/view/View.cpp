// ffgl-host view PATH: the command line of the live preview window. Checks the
// options that need no plug-in here, so mistakes fail before a window opens;
// ViewApp.cpp does the rest.
#include "tools/common/Command.h"
#include "tools/common/Load.h"
#include "tools/view/ViewApp.h"

#include <memory>

namespace tools::view {

namespace {

struct ViewArgs {
    ViewOptions options;
    std::string size;
    std::string background;
    std::string format = "rgba8";
    std::vector<std::string> resizeAt;
    std::vector<std::string> keysAt;
};

// A frame number of at least 1, or 0.
int FrameNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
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
        const std::string& key = args.keysAt[i + 1];
        ViewState probe;
        ScriptedKey k{FrameNumber(args.keysAt[i]), key.size() == 1 ? key[0] : '\0'};
        if (k.frame < 1 || !PressKey(probe, k.key)) {
            common::Complain(
                "view: --key-at wants a frame number and one of P N T R S B H Q, e.g. --key-at 5 R");
            return common::ExitUsage;
        }
        o.keys.push_back(k);
    }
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
    app->footer("Keys: P or Space pause, N single step, T twin, R re-instantiate, S screenshot,\n"
                "B next background, H hide the panel, Esc quit.");
    app->add_option("PATH", o.path, "The plug-in library (.so)")->required();
    // One value per --set, so a path after it is not taken for a second value.
    app->add_option("--set", o.sets, "Parameter value before the first frame, Name=Value (repeatable)")
        ->type_size(1)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->add_option("--picture", o.picture, "A PNG or JPEG picture to show behind the plug-in");
    app->add_option("--background", args->background,
                    "What the plug-in is shown over (default: the picture if given)")
        ->check(CLI::IsMember({"checkerboard", "black", "picture"}));
    app->add_option("--size", args->size, "Window size WIDTHxHEIGHT (default 1024x576)");
    app->add_option("--format", args->format, "Host framebuffer format")
        ->check(CLI::IsMember({"rgba8", "rgba16f"}))
        ->capture_default_str();
    app->add_flag("--twin", o.twin, "Show a second instance side by side");
    app->add_flag("--hide-panel", o.hidePanel, "Start with the panel hidden");
    app->add_option("--frames", o.frames, "Render this many frames, then exit (scripted mode)")
        ->check(CLI::PositiveNumber);
    app->add_option("--screenshot", o.screenshot,
                    "With --frames: write the last frame, panel included, as PNG");
    app->add_option("--resize-at", args->resizeAt, "Resize the window after frame N: N WIDTHxHEIGHT")
        ->expected(2);
    app->add_option("--key-at", args->keysAt, "Press a shortcut key after frame N: N KEY (repeatable)")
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
