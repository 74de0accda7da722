// Strict parsing: "64x" or "0x10" is a mistake to report, not a size to guess.
#include "tools/render/RenderArgs.h"

#include <cctype>

namespace tools::render {

namespace {

std::optional<int> Side(const std::string& text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 16384)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Size2> ParseFrameSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = Side(text.substr(0, x));
    const auto h = Side(text.substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return Size2{*w, *h};
}

std::optional<Size2> SizeOption(const std::string& flag, const std::string& text, std::string* error) {
    const std::optional<Size2> size = ParseFrameSize(text);
    if (!size)
        *error = flag + " expects WIDTHxHEIGHT (1 to 16384 each), not '" + text + "'";
    return size;
}

std::optional<FrameRate> RateOption(const std::string& text, std::string* error) {
    const std::optional<FrameRate> rate = ParseFrameRate(text);
    if (!rate)
        *error = "--fps expects a rate such as 60, 29.97 or 30000/1001, not '" + text + "'";
    return rate;
}

std::optional<Backdrop> ParseBackdrop(const std::string& text) {
    if (text == "transparent")
        return Backdrop::Transparent;
    if (text == "black")
        return Backdrop::Black;
    if (text == "checker")
        return Backdrop::Checker;
    return std::nullopt;
}

} // namespace tools::render
