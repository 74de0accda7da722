// Strict parsing: a near miss is a mistake to report, not a value to guess.
#include "tools/render/RenderArgs.h"

namespace tools::render {

std::optional<FrameRate> RateOption(const std::string& text, std::string* error) {
    const std::optional<FrameRate> rate = ParseFrameRate(text);
    if (!rate)
        *error = "--fps expects a rate such as 60, 29.97 or 30000/1001, not '" + text + "'";
    return rate;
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

} // namespace tools::render
