// The grammar is checked by hand; from_chars then converts without looking at
// the locale and says when a value overflows.
#include "tools/common/Number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace tools::common {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits from text[i], returning how many.
size_t SkipDigits(const std::string& text, size_t* i) {
    const size_t start = *i;
    while (*i < text.size() && IsDigit(text[*i]))
        ++*i;
    return *i - start;
}

// Shortest text that reads back as the same value: 86400, not 86400.000000.
std::string Shortest(double value) {
    std::ostringstream s;
    s.precision(15);
    s << value;
    return s.str();
}

} // namespace

std::optional<std::int64_t> ParseWhole(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (SkipDigits(text, &i) == 0 || i != text.size())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t digits = SkipDigits(text, &i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += SkipDigits(text, &i);
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (SkipDigits(text, &i) == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small in magnitude; which one the exponent's sign says.
        const size_t e = text.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return text[0] == '-' ? -magnitude : magnitude;
    }
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> WholeOption(const std::string& flag, const std::string& text, std::int64_t min,
                                        std::int64_t max, std::string* error) {
    const std::optional<std::int64_t> value = ParseWhole(text);
    if (value && *value >= min && *value <= max)
        return value;
    *error = flag + " expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
             ", not '" + text + "'";
    return std::nullopt;
}

std::optional<double> PositiveOption(const std::string& flag, const std::string& text, double max,
                                     std::string* error) {
    const std::optional<double> value = ParseDecimal(text);
    if (value && *value > 0 && *value <= max)
        return value;
    *error =
        flag + " expects a decimal number more than 0 and at most " + Shortest(max) + ", not '" + text + "'";
    return std::nullopt;
}

} // namespace tools::common
