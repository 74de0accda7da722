// Small command-line values shared by `render` and `gallery`. Pure.
#pragma once

#include "tools/common/Background.h"
#include "tools/common/FrameTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tools::common {

// "transparent", "black" or "checker".
std::optional<common::Background> ParseBackground(const std::string& text);

// A day: longer renders are a typing mistake, and the limits keep every
// product of frames, rate and nanoseconds far from overflowing.
constexpr double MaxSeconds = 86400;
// A day at the highest frame rate.
constexpr std::int64_t MaxFrames = 86400 * 1000;

// --seconds of render and gallery: more than 0, at most MaxSeconds.
std::optional<double> SecondsOption(const std::string& text, std::string* error);
// A length that may be 0, such as --preroll: 0 to MaxSeconds.
std::optional<double> SecondsOrZeroOption(const std::string& flag, const std::string& text,
                                          std::string* error);
// --frames: 1 to MaxFrames.
std::optional<std::int64_t> FramesOption(const std::string& text, std::string* error);

// The frames of a render from --frames or --seconds (5 when neither is
// given; an empty text is one not given), refusing both at once and a length
// that gives no frame at this rate.
std::optional<std::int64_t> FrameCount(const std::string& seconds, const std::string& frames, FrameRate rate,
                                       std::string* error);

// --fps for a command line: on failure the message shows what would be accepted.
std::optional<FrameRate> RateOption(const std::string& text, std::string* error);

} // namespace tools::common
