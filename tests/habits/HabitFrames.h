// The plain frame and a frame under one host habit, side by side: a fresh
// instance of the driven module, Blizzard at full amount with the credit tag,
// twelve frames at exactly 60 Hz (each steps) and one at once after the last
// (composite only), read back as bytes. A habit is a pair of
// hooks around every call with GL, so it can leave state bound before the
// plug-in runs and look at what the plug-in left after it.
#pragma once

#include "hardening/DrivenModule.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace habits {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 90;
constexpr int FrameCount = 12;
// What the after hook is told about a ProcessOpenGL call.
constexpr char StepFrame[] = "ProcessOpenGL (step)";
constexpr char CompositeOnlyFrame[] = "ProcessOpenGL (composite only)";

struct Habit {
    // Right before InstantiateGL and every ProcessOpenGL, with the host's
    // framebuffer bound and its viewport set.
    std::function<void()> before;
    // Right after each of them; adds to the problems what is not as it
    // should be.
    std::function<void(const char* call, std::vector<std::string>& problems)> after;
    // Undoes what before left, so the next row starts from the default state.
    std::function<void()> reset;
};

struct Frames {
    std::vector<std::uint8_t> last;
    // Pixels with any colour channel above zero, in the last frame.
    std::size_t lit = 0;
    std::vector<std::string> problems;
};

// All with the test's context current; GL errors are the caller's to check.
Frames Render(hardening::DrivenModule& driven, const Habit& habit = {});

struct Difference {
    std::size_t bytes = 0;
    int largest = 0;
};
Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace habits
