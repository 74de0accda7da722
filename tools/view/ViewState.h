// What the live viewer shows and what the person has asked of it, shared by
// the panel, the keyboard and scripted runs. Pure: no window, no GL.
#pragma once

#include "tools/common/Background.h"
#include "tools/view/ViewLayout.h"

#include <string>
#include <vector>

namespace tools::view {

// The request flags are set by the panel or a key and cleared by the viewer
// once handled.
struct ViewState {
    common::Background background = common::Background::Checkerboard;
    bool havePicture = false;
    bool paused = false;
    bool twin = false;
    // Which instance the controls edit: 0 left, 1 right.
    int editing = 0;
    bool showPanel = true;

    bool stepRequested = false;
    bool reinstantiateRequested = false;
    bool screenshotRequested = false;
    bool quitRequested = false;

    double framesPerSecond = 0;
    double frameMilliseconds = 0;
    double pluginMilliseconds = 0;
    // On the offline clock: its rate, and the plug-in's time at the last
    // frame drawn, shown instead of the measured figures.
    bool offline = false;
    double offlineRate = 0;
    double clockSeconds = 0;
    common::Size instanceSize;
    // Frames the window showed, and of those the frames the plug-in drew: a
    // paused plug-in draws none, so the status line stands still.
    unsigned long frame = 0;
    unsigned long drawn = 0;
    std::string status;
};

// The viewer's shortcuts by character: 'P' or ' ' pause, 'N' step, 'T' twin,
// 'R' re-instantiate, 'S' screenshot, 'B' next background, 'H' panel, 'Q'
// quit (Esc in the window). Lower case works too. False for any other key.
bool PressKey(ViewState& state, char key);

// One line of the key table that the help, the panel and --key-at share.
struct ShortcutKey {
    char key;          // as PressKey takes it
    const char* names; // as people type or read it: "P or Space"
    const char* does;
};
const std::vector<ShortcutKey>& ShortcutKeys();

// The key a --key-at name stands for: a letter of the table in either case,
// "Space" or "Esc" (which quits, as Q does). '\0' for any other name.
char KeyNamed(const std::string& name);

// Every key name KeyNamed takes, for messages: "P, Space, N, ..., Q or Esc".
std::string KeyNames();

// The table in one line: "P or Space pause, N single step, ..., Q or Esc quit".
std::string KeysLine();

} // namespace tools::view
