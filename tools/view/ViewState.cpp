// One place for the shortcuts, so the window's keys and scripted --key-at
// presses do exactly the same.
#include "tools/view/ViewState.h"

namespace tools::view {

const char* BackgroundName(Background background) {
    switch (background) {
    case Background::Checkerboard:
        return "checkerboard";
    case Background::Black:
        return "black";
    case Background::Picture:
        return "picture";
    }
    return "unknown";
}

bool PressKey(ViewState& state, char key) {
    if (key >= 'a' && key <= 'z')
        key = static_cast<char>(key - 'a' + 'A');
    switch (key) {
    case 'P':
    case ' ':
        state.paused = !state.paused;
        return true;
    case 'N':
        state.stepRequested = true;
        return true;
    case 'T':
        state.twin = !state.twin;
        if (!state.twin)
            state.editing = 0;
        return true;
    case 'R':
        state.reinstantiateRequested = true;
        return true;
    case 'S':
        state.screenshotRequested = true;
        return true;
    case 'B': {
        // The picture is only in the cycle when there is one.
        const int count = state.havePicture ? 3 : 2;
        state.background = static_cast<Background>((static_cast<int>(state.background) + 1) % count);
        return true;
    }
    case 'H':
        state.showPanel = !state.showPanel;
        return true;
    case 'Q':
        state.quitRequested = true;
        return true;
    default:
        return false;
    }
}

} // namespace tools::view
