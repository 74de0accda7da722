// Strict parsing: a near miss is a mistake to report, not a value to guess.
#include "tools/common/FrameOptions.h"

#include "tools/common/Number.h"

namespace tools::common {

std::optional<FrameRate> RateOption(const std::string& text, std::string* error) {
    const std::optional<FrameRate> rate = ParseFrameRate(text);
    if (!rate)
        *error = "--fps expects a rate from 1/" + std::to_string(MaxFramesPerSecond) + " to " +
                 std::to_string(MaxFramesPerSecond) +
                 " frames a second, such as 60, 29.97 or 30000/1001, not '" + text + "'";
    return rate;
}

std::optional<double> SecondsOption(const std::string& text, std::string* error) {
    return common::PositiveOption("--seconds", text, MaxSeconds, error);
}

std::optional<double> SecondsOrZeroOption(const std::string& flag, const std::string& text,
                                          std::string* error) {
    const std::optional<double> value = common::ParseDecimal(text);
    if (!value || !(*value >= 0 && *value <= MaxSeconds)) {
        *error = flag + " expects a decimal number from 0 to " +
                 std::to_string(static_cast<long>(MaxSeconds)) + ", not '" + text + "'";
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> FramesOption(const std::string& text, std::string* error) {
    return common::WholeOption("--frames", text, 1, MaxFrames, error);
}

std::optional<std::int64_t> FrameCount(const std::string& seconds, const std::string& frames, FrameRate rate,
                                       std::string* error) {
    // A bad value is the first thing to mend, before the choice between them.
    const std::optional<std::int64_t> count = frames.empty() ? std::nullopt : FramesOption(frames, error);
    if (!frames.empty() && !count)
        return std::nullopt;
    if (!seconds.empty() && !frames.empty()) {
        if (SecondsOption(seconds, error))
            *error = "give --seconds or --frames, not both";
        return std::nullopt;
    }
    if (count)
        return count;
    const std::string length = seconds.empty() ? "5" : seconds;
    const std::optional<double> s = SecondsOption(length, error);
    if (!s)
        return std::nullopt;
    const std::int64_t in = FramesIn(*s, rate);
    if (in < 1) {
        *error = "nothing to render: --seconds " + length + " gives no frame at this --fps";
        return std::nullopt;
    }
    return in;
}

std::optional<common::Background> ParseBackground(const std::string& text) {
    if (text == "transparent")
        return common::Background::Transparent;
    if (text == "black")
        return common::Background::Black;
    if (text == "checker")
        return common::Background::Checkerboard;
    return std::nullopt;
}

} // namespace tools::common
