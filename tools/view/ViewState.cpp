// One place for the shortcuts, so the window's keys and scripted --key-at
// presses do exactly the same.
#include "tools/view/ViewState.h"

#include "tools/common/Lower.h"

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

const std::vector<ShortcutKey>& ShortcutKeys() {
    static const std::vector<ShortcutKey> keys = {
        {'P', "P or Space", "pause"}, {'N', "N", "single step"}, {'T', "T", "twin"},
        {'R', "R", "re-instantiate"}, {'S', "S", "screenshot"},  {'B', "B", "next background"},
        {'H', "H", "hide the panel"}, {'Q', "Q or Esc", "quit"},
    };
    return keys;
}

char KeyNamed(const std::string& name) {
    const std::string lower = common::Lower(name);
    if (lower == "space")
        return ' ';
    if (lower == "esc" || lower == "escape")
        return 'Q';
    if (name.size() != 1)
        return '\0';
    ViewState probe;
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return key != ' ' && PressKey(probe, key) ? key : '\0';
}

std::string KeyNames() {
    std::string all;
    for (const ShortcutKey& k : ShortcutKeys()) {
        std::string names = k.names;
        for (size_t at = names.find(" or "); at != std::string::npos; at = names.find(" or "))
            names.replace(at, 4, ", ");
        all += (all.empty() ? "" : ", ") + names;
    }
    const size_t last = all.rfind(", ");
    return last == std::string::npos ? all : all.replace(last, 2, " or ");
}

std::string KeysLine() {
    std::string line;
    for (const ShortcutKey& k : ShortcutKeys())
        line += (line.empty() ? "" : ", ") + std::string(k.names) + " " + k.does;
    return line;
}

} // namespace tools::view
