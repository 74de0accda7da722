// Frame times of a render: the frame rate as an exact fraction, frame n's time
// in whole nanoseconds, and the step count a 60 Hz cadence would give. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools::common {

// Frames per second = num / den, both positive.
struct FrameRate {
    std::int64_t num = 60;
    std::int64_t den = 1;
    double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
};

// "60", "12.5" or "30000/1001"; the decimals 23.976, 29.97, 47.952, 59.94
// and 119.88 (with any trailing zeros) mean N * 1000 / 1001. At most MaxFramesPerSecond frames a second
// and at least one frame in MaxFramesPerSecond seconds.
constexpr std::int64_t MaxFramesPerSecond = 1000;
std::optional<FrameRate> ParseFrameRate(const std::string& text);

// round(n * 1e9 / fps) for frame n >= 0, computed exactly: the times add up
// to whole seconds with no drift however long the render.
std::int64_t FrameTimeNs(std::int64_t frame, FrameRate rate);

// Frames in the given number of seconds, rounded to the nearest frame.
std::int64_t FramesIn(double seconds, FrameRate rate);

// Steps that a plug-in stepping at most 60 times a second would take for
// clock readings at these times (nanoseconds): the first frame steps, each
// frame's share is capped at 50 ms and a step follows once 1/60 s - 0.1 ms has
// gathered, in single precision. An expectation, not a report: plug-ins do
// not tell their host when they step.
std::int64_t ExpectedSteps(const std::vector<std::int64_t>& readingsNs);

} // namespace tools::common
