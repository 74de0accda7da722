// The offline clock in-process: a loaded module and the C++ runtime's steady
// clock read virtual CLOCK_MONOTONIC, everything else keeps the real clocks.
// Links tools/common/OfflineClockLinux.cpp and exports its clock_gettime like ffgl-host.
#include "tools/common/OfflineClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <limits>
#include <time.h>

namespace {

using SteadyFn = std::int64_t (*)();
using ClockFn = std::int64_t (*)(int);

std::int64_t HereNs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Far from any real reading, so a real answer cannot pass for it.
constexpr std::int64_t Virtual = 42 * 1000000000LL + 123456789;

class OfflineClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        probe = dlopen(CLOCK_PROBE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(probe, nullptr) << dlerror();
        steady = reinterpret_cast<SteadyFn>(dlsym(probe, "ProbeSteadyNs"));
        clock = reinterpret_cast<ClockFn>(dlsym(probe, "ProbeClockNs"));
        ASSERT_TRUE(steady && clock);
    }
    void TearDown() override {
        tools::common::StopOfflineClock();
        if (probe)
            dlclose(probe);
    }
    void* probe = nullptr;
    SteadyFn steady = nullptr;
    ClockFn clock = nullptr;
};

TEST_F(OfflineClockTest, ModuleAndRuntimeReadTheVirtualMonotonicClock) {
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(CLOCK_PROBE, Virtual, &error)) << error;
    EXPECT_EQ(clock(CLOCK_MONOTONIC), Virtual);
    EXPECT_EQ(steady(), Virtual);
    tools::common::SetOfflineTime(Virtual + 16666667);
    EXPECT_EQ(clock(CLOCK_MONOTONIC), Virtual + 16666667);
    EXPECT_EQ(steady(), Virtual + 16666667);
}

TEST_F(OfflineClockTest, OtherClocksAndOtherCallersStayReal) {
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(CLOCK_PROBE, Virtual, &error)) << error;
    const std::int64_t realtime = static_cast<std::int64_t>(time(nullptr)) * 1000000000;
    EXPECT_NEAR(static_cast<double>(clock(CLOCK_REALTIME)), static_cast<double>(realtime), 5e9);
    // The test's own calls come from neither the module nor the runtime.
    const std::int64_t before = tools::common::RealMonotonicNs();
    const std::int64_t here = HereNs(CLOCK_MONOTONIC);
    EXPECT_GE(here, before);
    EXPECT_NE(here, Virtual);
    EXPECT_NE(clock(CLOCK_MONOTONIC_RAW), Virtual);
    EXPECT_NE(clock(CLOCK_BOOTTIME), Virtual);
}

TEST_F(OfflineClockTest, StoppedClockIsRealAgain) {
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(CLOCK_PROBE, Virtual, &error)) << error;
    tools::common::StopOfflineClock();
    const std::int64_t before = tools::common::RealMonotonicNs();
    const std::int64_t seen = clock(CLOCK_MONOTONIC);
    EXPECT_GE(seen, before);
    EXPECT_GE(steady(), seen);
}

TEST_F(OfflineClockTest, UnknownModuleIsRefused) {
    std::string error;
    EXPECT_FALSE(tools::common::StartOfflineClock("/nonexistent/module.so", Virtual, &error));
    EXPECT_NE(error.find("cannot find the loaded module"), std::string::npos) << error;
    EXPECT_NE(clock(CLOCK_MONOTONIC), Virtual);
}

} // namespace

// The Windows counter's conversion, pure: at counts far past the 922 s where
// count * 10^9 leaves 64 bits at 10 MHz, and past the 2^53 where a double
// loses whole nanoseconds.
TEST(CounterNs, ExactAtLargeCounts) {
    using tools::common::CounterNs;
    struct Row {
        std::int64_t count, frequency, ns;
    };
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    const Row rows[] = {
        {0, 10000000, 0},
        {1, 3, 333333333},
        {10000000, 10000000, 1000000000},
        {9223372037, 10000000, 922337203700},           // just past 922 s at 10 MHz
        {315360000000007, 10000000, 31536000000000700}, // a year at 10 MHz, and 700 ns
        {(1LL << 53) + 1, 1000000000, (1LL << 53) + 1}, // the virtual counter's rate
        {Max, 1000000000, Max},                         // the farthest the virtual counter goes
        {Max / 2, 3000000000, Max / 2 / 3000000000 * 1000000000 + Max / 2 % 3000000000 / 3},
        {14318180LL * 86400 * 365 + 14318179, 14318180, 86400LL * 365 * 1000000000 + 999999930},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CounterNs(r.count, r.frequency), r.ns) << r.count << " at " << r.frequency << " Hz";
}
