// One place for the shortcuts, so the window's keys and scripted --key-at
// presses do exactly the same.
#include "tools/view/ViewState.h"

namespace tools::view {

namespace {

// Checkerboard, black, then the picture only when there is one.
common::Background NextBackground(common::Background background, bool havePicture) {
    switch (background) {
    case common::Background::Checkerboard:
        return common::Background::Black;
    case common::Background::Black:
        return havePicture ? common::Background::Picture : common::Background::Checkerboard;
    case common::Background::Picture:
        return havePicture ? common::Background::Checkerboard : common::Background::Black;
    default:
        return common::Background::Checkerboard;
    }
}

} // namespace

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
        state.background = NextBackground(state.background, state.havePicture);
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
