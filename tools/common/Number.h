// Numbers on a command line: decimal only, so "010" is ten and "0x10" a
// mistake, and every value is range-checked before it is used, so "1e39" or
// "-1" never turns into some other number further on. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tools::common {

// Decimal digits with an optional leading '-': no '+', no spaces, no base
// prefix. Null when the text is not that or does not fit 64 bits.
std::optional<std::int64_t> ParseWhole(const std::string& text);

// An optional '-', digits with an optional point ("2", "0.5", ".5", "2."),
// then an optional exponent ("1e3", "2.5E-2"). No hex, inf or nan. A value
// too large for a double reads as an infinity of its sign, too small as 0, so
// that a range check refuses it.
std::optional<double> ParseDecimal(const std::string& text);

// flag's value, a whole number from min to max; on failure the message names
// the flag and the range.
std::optional<std::int64_t> WholeOption(const std::string& flag, const std::string& text, std::int64_t min,
                                        std::int64_t max, std::string* error);

// flag's value, a decimal number more than 0 and at most max.
std::optional<double> PositiveOption(const std::string& flag, const std::string& text, double max,
                                     std::string* error);

} // namespace tools::common
