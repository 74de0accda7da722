// Strict parsing: "64x" or "0x10" is a mistake to report, not a size to guess.
#include "tools/common/Size.h"

namespace tools::common {

namespace {

std::optional<int> ParseSide(const std::string& text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > MaxSide)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Size> ParseSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = ParseSide(text.substr(0, x));
    const auto h = ParseSide(text.substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return Size{*w, *h};
}

std::optional<Size> SizeOption(const std::string& flag, const std::string& text, std::string* error) {
    const std::optional<Size> size = ParseSize(text);
    if (!size)
        *error =
            flag + " expects WIDTHxHEIGHT (1 to " + std::to_string(MaxSide) + " each), not '" + text + "'";
    return size;
}

} // namespace tools::common
