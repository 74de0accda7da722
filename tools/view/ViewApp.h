// ffgl-host view: a live preview window for any FFGL 2.x source plug-in. Owns
// the GLFW window and its OpenGL 4.1 core context, the plug-in instances, the
// compositor and the Dear ImGui panel for as long as RunView runs.
#pragma once

#include "host/Framebuffer.h"
#include "tools/common/FrameTime.h"
#include "tools/view/ViewCompositor.h"
#include "tools/view/ViewLayout.h"
#include "tools/view/ViewState.h"

#include <optional>
#include <string>
#include <vector>

namespace tools::view {

struct ScriptedKey {
    int frame = 0;
    char key = 0;
};

struct ViewOptions {
    std::string path;
    // "Name=value", applied to every instance after it is made.
    std::vector<std::string> sets;
    std::string picture;
    common::Background background = common::Background::Checkerboard;
    common::Size windowSize{1024, 576};
    bool twin = false;
    bool hidePanel = false;
    host::PixelFormat format = host::PixelFormat::RGBA8;
    // Scripted mode: with frames > 0, render that many frames, write the
    // screenshot (if given) and exit; problems then give a failing exit code.
    int frames = 0;
    std::string screenshot;
    // After this many frames, resize the window to resizeTo.
    std::optional<int> resizeAtFrame;
    common::Size resizeTo;
    // Shortcut keys pressed after the given frames, as PressKey takes them.
    std::vector<ScriptedKey> keys;
    // The offline clock: the plug-in draws frame n at n / rate seconds however
    // fast the machine is, and the status line shows no measured timings, so
    // that a scripted run gives the same pixels every time.
    bool offline = false;
    common::FrameRate rate;
};

// Runs until the window closes (or the scripted frames are done); returns one
// of the ExitCode values.
int RunView(const ViewOptions& options);

} // namespace tools::view
