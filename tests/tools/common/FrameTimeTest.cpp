// Frame rates as exact fractions, frame times without drift, and the step
// count expected from a 60 Hz plug-in at common host rates.
#include "tools/common/FrameTime.h"

#include <gtest/gtest.h>

namespace {

using tools::common::FrameRate;

TEST(ParseFrameRate, Accepted) {
    struct Case {
        const char* text;
        std::int64_t num;
        std::int64_t den;
    };
    const Case cases[] = {
        {"60", 60, 1},
        {"30", 30, 1},
        {"30000/1001", 30000, 1001},
        {"0.5", 5, 10},
        {"1000", 1000, 1},
        {"12.5", 125, 10},
        // The NTSC-derived decimals mean N * 1000 / 1001; their neighbours are taken as written.
        {"23.976", 24000, 1001},
        {"29.97", 30000, 1001},
        {"29.970", 30000, 1001},
        {"47.952", 48000, 1001},
        {"59.94", 60000, 1001},
        {"119.88", 120000, 1001},
        {"29.98", 2998, 100},
        {"59.95", 5995, 100},
        {"23.97", 2397, 100},
        {"2997/100", 2997, 100}};
    for (const Case& c : cases) {
        const auto rate = tools::common::ParseFrameRate(c.text);
        ASSERT_TRUE(rate) << c.text;
        EXPECT_EQ(rate->num, c.num) << c.text;
        EXPECT_EQ(rate->den, c.den) << c.text;
    }
}

TEST(ParseFrameRate, Refused) {
    for (const char* text : {"", "0", "0.0", "-5", "abc", "60fps", "1/0", "0/1", "1e3", "2000", "1/2000",
                             " 60", "60 ", "1.2.3", "30/", "/30", "29.9700001"})
        EXPECT_FALSE(tools::common::ParseFrameRate(text)) << "'" << text << "'";
}

TEST(FrameTimeNs, RoundsEachFrameToTheNearestNanosecond) {
    const FrameRate sixty{60, 1};
    EXPECT_EQ(tools::common::FrameTimeNs(0, sixty), 0);
    EXPECT_EQ(tools::common::FrameTimeNs(1, sixty), 16666667);
    EXPECT_EQ(tools::common::FrameTimeNs(2, sixty), 33333333);
    EXPECT_EQ(tools::common::FrameTimeNs(3, sixty), 50000000);
    EXPECT_EQ(tools::common::FrameTimeNs(60, sixty), 1000000000);
    const FrameRate ntsc{30000, 1001};
    EXPECT_EQ(tools::common::FrameTimeNs(1, ntsc), 33366667);
    EXPECT_EQ(tools::common::FrameTimeNs(30000, ntsc), 1001000000000LL);
}

TEST(FrameTimeNs, NoDriftOverLongRenders) {
    // A day at 60 fps, and far beyond: still whole seconds at whole frames.
    const FrameRate sixty{60, 1};
    EXPECT_EQ(tools::common::FrameTimeNs(60LL * 86400, sixty), 86400LL * 1000000000);
    EXPECT_EQ(tools::common::FrameTimeNs(60LL * 1000000000, sixty), 1000000000LL * 1000000000);
    const FrameRate ntsc{2997, 100};
    EXPECT_EQ(tools::common::FrameTimeNs(2997LL * 1000, ntsc), 100000LL * 1000000000);
}

TEST(FramesIn, RoundsToTheNearestFrame) {
    EXPECT_EQ(tools::common::FramesIn(5, {60, 1}), 300);
    EXPECT_EQ(tools::common::FramesIn(4, {30, 1}), 120);
    EXPECT_EQ(tools::common::FramesIn(1, {2997, 100}), 30);
    EXPECT_EQ(tools::common::FramesIn(0, {60, 1}), 0);
    EXPECT_EQ(tools::common::FramesIn(-1, {60, 1}), 0);
}

std::vector<std::int64_t> Readings(FrameRate rate, std::int64_t frames) {
    std::vector<std::int64_t> r;
    for (std::int64_t n = 0; n < frames; ++n)
        r.push_back(5000000000LL + tools::common::FrameTimeNs(n, rate));
    return r;
}

TEST(ExpectedSteps, CommonHostRates) {
    struct Case {
        FrameRate rate;
        std::int64_t frames;
        std::int64_t steps;
    };
    const Case cases[] = {
        {{60, 1}, 61, 61},   // every frame
        {{30, 1}, 31, 31},   // every frame, longer steps
        {{10, 1}, 11, 11},   // every frame, capped shares
        {{120, 1}, 121, 61}, // every second frame
        {{144, 1}, 145, 49}, // every third frame
        {{240, 1}, 241, 61}, // every fourth frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::common::ExpectedSteps(Readings(c.rate, c.frames)), c.steps) << c.rate.num << " fps";
}

TEST(ExpectedSteps, EdgesOfTheCadence) {
    EXPECT_EQ(tools::common::ExpectedSteps({}), 0);
    // The first frame steps although no time has passed.
    EXPECT_EQ(tools::common::ExpectedSteps({7}), 1);
    EXPECT_EQ(tools::common::ExpectedSteps({7, 7, 7}), 1);
    // 0.1 ms short of 1/60 s still steps; 0.2 ms short does not.
    EXPECT_EQ(tools::common::ExpectedSteps({0, 16566667, 33133334}), 3);
    EXPECT_EQ(tools::common::ExpectedSteps({0, 16466667}), 1);
    // A stall of 2 s is one step, not a burst.
    EXPECT_EQ(tools::common::ExpectedSteps({0, 2000000000}), 2);
}

} // namespace
