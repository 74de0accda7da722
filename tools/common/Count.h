// Counts on a command line (frames, runs, warm-up frames): decimal digits
// only, so "010" is ten, "0x10" and "-1" are mistakes, and the range is said
// in the message rather than a value silently replaced by a default.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tools::common {

// text as a whole number from min to max, or null.
std::optional<std::int64_t> ParseCount(const std::string& text, std::int64_t min, std::int64_t max);

// The same for CLI11, given to ->transform: "--runs: wants a whole number from 1 to 1000, not '0'".
// It passes the number on without leading zeros, which CLI11 would read as octal.
CLI::Validator CountValue(std::int64_t min, std::int64_t max);

} // namespace tools::common
