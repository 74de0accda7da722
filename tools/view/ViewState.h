// What the live viewer shows and what the person has asked of it, shared by
// the panel, the keyboard and scripted runs. Pure: no window, no GL.
#pragma once

#include "tools/common/Background.h"
#include "tools/view/ViewLayout.h"

#include <string>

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
    common::Size instanceSize;
    unsigned long frame = 0;
    std::string status;
};

// The viewer's shortcuts by character: 'P' or ' ' pause, 'N' step, 'T' twin,
// 'R' re-instantiate, 'S' screenshot, 'B' next background, 'H' panel, 'Q'
// quit (Esc in the window). Lower case works too. False for any other key.
bool PressKey(ViewState& state, char key);

} // namespace tools::view
