// Counts (frames, runs, warm-up frames) as CLI11 checks, read by the one
// decimal parser in Number.h: "010" is ten, "0x10" and "-1" are refused with
// the range, never replaced by a default.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>

namespace tools::common {

// For ->transform: "--runs: expects a whole number from 1 to 1000, not '0'".
// It hands CLI11 the number without leading zeros, which CLI11 would read as octal.
CLI::Validator CountValue(std::int64_t min, std::int64_t max);

} // namespace tools::common
