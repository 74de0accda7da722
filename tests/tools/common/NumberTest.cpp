// Command-line numbers: decimal only, range-checked, and what the message says.
#include "tools/common/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tools::common::ParseDecimal;
using tools::common::ParseWhole;

TEST(Number, WholeNumbersAreDecimal) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"010", 10},
        {"-1", -1},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"0x10", std::nullopt},
        {"+3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"1e3", std::nullopt},
        {"3.0", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWhole(c.text), c.value) << "'" << c.text << "'";
}

TEST(Number, DecimalsHaveNoHexInfinityOrNan) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"5", 5.0},
        {"0.5", 0.5},
        {".5", 0.5},
        {"2.", 2.0},
        {"-1", -1.0},
        {"5e-2", 0.05},
        {"2.5E3", 2500},
        {"1e+2", 100},
        {"1e39", 1e39},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << "'" << c.text << "'";
}

TEST(Number, OptionsSayTheRangeAndWhatWasGiven) {
    std::string error;
    EXPECT_EQ(tools::common::WholeOption("--runs", "0", 0, 10, &error), 0);
    EXPECT_FALSE(tools::common::WholeOption("--runs", "11", 0, 10, &error));
    EXPECT_EQ(error, "--runs expects a whole number from 0 to 10, not '11'");
    EXPECT_EQ(tools::common::PositiveOption("--seconds", "86400", 86400, &error), 86400.0);
    for (const char* text : {"0", "-0", "86400.5", "1e400", "nan"}) {
        EXPECT_FALSE(tools::common::PositiveOption("--seconds", text, 86400, &error)) << text;
        EXPECT_EQ(error,
                  std::string("--seconds expects a decimal number more than 0 and at most 86400, not '") +
                      text + "'");
    }
}

} // namespace
