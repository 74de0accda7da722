// The viewer's shortcut keys on its state, as the window and --key-at press them.
#include "tools/view/ViewState.h"

#include <gtest/gtest.h>

namespace {

using tools::common::Background;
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

} // namespace
