// The viewer's shortcut keys on its state, as the window and --key-at press them.
#include "tools/view/ViewState.h"

#include <gtest/gtest.h>

namespace {

using tools::common::Background;
using tools::view::KeyNamed;
using tools::view::PressKey;
using tools::view::ViewState;

TEST(ViewState, KeysToggleAndRequest) {
    ViewState s;
    EXPECT_TRUE(PressKey(s, 'P'));
    EXPECT_TRUE(s.paused);
    EXPECT_TRUE(PressKey(s, ' '));
    EXPECT_FALSE(s.paused);
    EXPECT_TRUE(PressKey(s, 'n'));
    EXPECT_TRUE(s.stepRequested);
    EXPECT_TRUE(PressKey(s, 'R'));
    EXPECT_TRUE(s.reinstantiateRequested);
    EXPECT_TRUE(PressKey(s, 's'));
    EXPECT_TRUE(s.screenshotRequested);
    EXPECT_TRUE(PressKey(s, 'H'));
    EXPECT_FALSE(s.showPanel);
    EXPECT_FALSE(s.quitRequested);
    EXPECT_TRUE(PressKey(s, 'q'));
    EXPECT_TRUE(s.quitRequested);
}

TEST(ViewState, TwinOffReturnsTheControlsToTheLeft) {
    ViewState s;
    PressKey(s, 'T');
    ASSERT_TRUE(s.twin);
    s.editing = 1;
    PressKey(s, 'T');
    EXPECT_FALSE(s.twin);
    EXPECT_EQ(s.editing, 0);
}

TEST(ViewState, BackgroundCycleHasThePictureOnlyWhenThereIsOne) {
    ViewState s;
    const Background without[] = {Background::Black, Background::Checkerboard, Background::Black};
    for (Background b : without) {
        PressKey(s, 'B');
        EXPECT_EQ(s.background, b);
    }
    s.havePicture = true;
    // From black, which the first cycle ended on.
    const Background with[] = {Background::Picture, Background::Checkerboard, Background::Black,
                               Background::Picture};
    for (Background b : with) {
        PressKey(s, 'B');
        EXPECT_EQ(s.background, b);
    }
}

TEST(ViewState, OtherKeysDoNothing) {
    for (char key : {'X', 'z', '1', '\0', '\x1b'}) {
        ViewState s;
        EXPECT_FALSE(PressKey(s, key)) << int(key);
        EXPECT_FALSE(s.paused || s.twin || s.stepRequested || s.reinstantiateRequested ||
                     s.screenshotRequested || s.quitRequested || !s.showPanel);
    }
}

// --key-at takes every key the help lists, by the name it lists it under.
TEST(ViewState, KeyNamesAreTheOnesTheHelpLists) {
    struct Case {
        const char* name;
        char key;
    };
    const Case cases[] = {
        {"P", 'P'},   {"p", 'P'},      {"Space", ' '},  {"space", ' '}, {"N", 'N'},  {"T", 'T'},
        {"R", 'R'},   {"s", 'S'},      {"B", 'B'},      {"H", 'H'},     {"Q", 'Q'},  {"q", 'Q'},
        {"Esc", 'Q'}, {"ESC", 'Q'},    {"Escape", 'Q'}, {" ", '\0'},    {"X", '\0'}, {"", '\0'},
        {"PP", '\0'}, {"Enter", '\0'}, {"1", '\0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyNamed(c.name), c.key) << '"' << c.name << '"';
    // Each name the table shows is one KeyNamed takes, and each key of the table quits, pauses, ...
    for (const tools::view::ShortcutKey& k : tools::view::ShortcutKeys()) {
        EXPECT_EQ(KeyNamed(std::string(1, k.names[0])), k.key) << k.names;
        ViewState s;
        EXPECT_TRUE(PressKey(s, k.key)) << k.names;
    }
    EXPECT_EQ(tools::view::KeysLine(),
              "P or Space pause, N single step, T twin, R re-instantiate, S screenshot, "
              "B next background, H hide the panel, Q or Esc quit");
    EXPECT_EQ(tools::view::KeyNames(), "P, Space, N, T, R, S, B, H, Q or Esc");
}

} // namespace
