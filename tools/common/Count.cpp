#include "tools/common/Count.h"

#include <charconv>

namespace tools::common {

std::optional<std::int64_t> ParseCount(const std::string& text, std::int64_t min, std::int64_t max) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

CLI::Validator CountValue(std::int64_t min, std::int64_t max) {
    return CLI::Validator(
        [min, max](std::string& text) {
            const std::optional<std::int64_t> count = ParseCount(text, min, max);
            if (!count)
                return "wants a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                       ", not '" + text + "'";
            // CLI11 would read a leading 0 as octal: hand it the plain number.
            text = std::to_string(*count);
            return std::string();
        },
        "");
}

} // namespace tools::common
