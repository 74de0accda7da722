// Step cadence with a driven clock: which host frames step, with what Dt, and
// what the clocks send, the first frame, stalls, forced steps and wrapping.
#include "engine/StepClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::FrameTiming;
using engine::StepValues;

engine::FrameSettings Settings(float look = 0.0f, float speed = 0.5f) {
    float values[engine::ParamCount];
    engine::SetDefaults(values);
    values[engine::ParamLook] = look;
    values[engine::ParamSpeed] = speed;
    return engine::ComputeFrameSettings(values, engine::Viewport{0, 0, 320, 180});
}

// One host frame as the driver runs it: clock, decision, step when due.
struct Frame {
    bool stepped;
    StepValues step;
};

Frame RunFrame(FrameTiming& timing, std::int64_t nowNs, const engine::FrameSettings& s) {
    engine::AdvanceClock(timing, nowNs);
    if (!engine::StepDue(timing))
        return Frame{false, {}};
    return Frame{true, engine::TakeStep(timing, s)};
}

TEST(StepClock, ThresholdBits) {
    std::uint32_t bits;
    std::memcpy(&bits, &engine::StepThreshold, sizeof bits);
    EXPECT_EQ(bits, 0x3C87B6D2u);
    EXPECT_EQ(engine::MinStepLength, 1.0f / 240.0f);
    EXPECT_EQ(engine::MaxFrameDelta, 0.05f);
}

TEST(StepClock, FirstFrameStepsWithMinimumLength) {
    const engine::FrameSettings s = Settings();
    FrameTiming timing;
    EXPECT_FALSE(timing.clockStarted);
    EXPECT_TRUE(timing.forceStep);
    // Any starting reading, even a negative one, measures a delta of 0.
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{123456789012345}, std::int64_t{-5000000000}}) {
        FrameTiming t;
        EXPECT_EQ(engine::AdvanceClock(t, start), 0.0f);
        EXPECT_TRUE(t.clockStarted);
        EXPECT_EQ(t.lastTickNs, start);
        EXPECT_EQ(t.frameClock, 0.0);
        ASSERT_TRUE(engine::StepDue(t));
        const StepValues v = engine::TakeStep(t, s);
        EXPECT_EQ(v.frame, 1u);
        EXPECT_EQ(v.dt, 1.0f / 240.0f);
        EXPECT_EQ(v.simTime, 1.0f / 240.0f);
        EXPECT_FALSE(t.forceStep);
        EXPECT_EQ(t.stepAccum, 0.0f);
        EXPECT_EQ(engine::SpriteTime(t), 0.0f);
    }
}

struct CadenceRow {
    const char* name;
    std::int64_t intervalNs;
    int period;      // frames from one step to the next
    float dt;        // each step's length after the first
    float tolerance; // on dt
};

// After the first (forced) frame, a steady host steps every `period` frames.
TEST(StepClock, CadenceAtSteadyRates) {
    const CadenceRow rows[] = {
        {"144 Hz", 6944444, 3, 0.0208f, 0.0001f},
        {"120 Hz", 8333333, 2, 1.0f / 60.0f, 0.00001f},
        {"60 Hz", 16666667, 1, 1.0f / 60.0f, 0.00001f},
        {"60 Hz, 0.1 ms short", 16566667, 1, 0.016566667f, 0.000001f},
        {"30 Hz", 33333333, 1, 0.0333f, 0.0001f},
        {"10 Hz", 100000000, 1, 0.05f, 0.0f},
    };
    const engine::FrameSettings s = Settings();
    for (const CadenceRow& r : rows) {
        FrameTiming timing;
        std::int64_t now = 1000000000;
        ASSERT_TRUE(RunFrame(timing, now, s).stepped) << r.name;
        std::uint32_t steps = 1;
        for (int frame = 1; frame <= 60; ++frame) {
            now += r.intervalNs;
            const Frame f = RunFrame(timing, now, s);
            ASSERT_EQ(f.stepped, frame % r.period == 0) << r.name << ", frame " << frame;
            if (!f.stepped)
                continue;
            ++steps;
            EXPECT_EQ(f.step.frame, steps) << r.name;
            EXPECT_NEAR(f.step.dt, r.dt, r.tolerance) << r.name << ", frame " << frame;
        }
    }
}

// 16,566,666 ns is one nanosecond short: it gathers below the threshold, so the
// host steps every second frame with twice the delta.
TEST(StepClock, ThresholdEdgeInNanoseconds) {
    const engine::FrameSettings s = Settings();
    FrameTiming timing;
    std::int64_t now = 0;
    RunFrame(timing, now, s);
    now += 16566666;
    EXPECT_FALSE(RunFrame(timing, now, s).stepped);
    EXPECT_LT(timing.stepAccum, engine::StepThreshold);
    now += 16566666;
    const Frame f = RunFrame(timing, now, s);
    ASSERT_TRUE(f.stepped);
    EXPECT_NEAR(f.step.dt, 0.033133332f, 1e-7f);

    now += 16566667;
    EXPECT_TRUE(RunFrame(timing, now, s).stepped);
}

TEST(StepClock, TenHertzAdvancesFrameClockByTheCap) {
    const engine::FrameSettings s = Settings();
    FrameTiming timing;
    std::int64_t now = 0;
    RunFrame(timing, now, s);
    for (int frame = 1; frame <= 20; ++frame) {
        now += 100000000;
        const double before = timing.frameClock;
        EXPECT_EQ(engine::AdvanceClock(timing, now), 0.05f);
        EXPECT_EQ(timing.frameClock - before, static_cast<double>(0.05f));
        ASSERT_TRUE(engine::StepDue(timing));
        EXPECT_EQ(engine::TakeStep(timing, s).dt, 0.05f);
    }
    EXPECT_NEAR(engine::SpriteTime(timing), 1.0f, 1e-6f);
}

TEST(StepClock, StallGivesOneOrdinaryStep) {
    const engine::FrameSettings s = Settings();
    FrameTiming timing;
    std::int64_t now = 0;
    RunFrame(timing, now, s);
    for (int i = 0; i < 10; ++i)
        RunFrame(timing, now += 16666667, s);
    const std::uint32_t before = timing.stepCount;
    const double frameBefore = timing.frameClock;
    const Frame stall = RunFrame(timing, now += 2000000000, s);
    ASSERT_TRUE(stall.stepped);
    EXPECT_EQ(stall.step.dt, 0.05f);
    EXPECT_EQ(timing.frameClock - frameBefore, static_cast<double>(0.05f));
    // No catch-up: the next 60 Hz frame is an ordinary step again.
    const Frame next = RunFrame(timing, now += 16666667, s);
    ASSERT_TRUE(next.stepped);
    EXPECT_NEAR(next.step.dt, 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(timing.stepCount, before + 2);
}

// A recreated target forces a step with whatever has gathered, at least 1/240 s.
TEST(StepClock, ForcedStepLength) {
    struct Row {
        std::int64_t sinceStepNs;
        float dt;
    };
    const Row rows[] = {{0, 1.0f / 240.0f},
                        {1000000, 1.0f / 240.0f},
                        {6944444, 0.006944444f},
                        {10000000, 0.01f},
                        {2000000000, 0.05f}};
    const engine::FrameSettings s = Settings();
    for (const Row& r : rows) {
        FrameTiming timing;
        std::int64_t now = 0;
        RunFrame(timing, now, s);
        RunFrame(timing, now += 16666667, s);
        ASSERT_EQ(timing.stepAccum, 0.0f);
        engine::AdvanceClock(timing, now += r.sinceStepNs);
        timing.forceStep = true;
        ASSERT_TRUE(engine::StepDue(timing));
        EXPECT_NEAR(engine::TakeStep(timing, s).dt, r.dt, 1e-9f) << r.sinceStepNs;
        EXPECT_FALSE(engine::StepDue(timing));
    }
}

// Readings whose int64 difference would overflow still give a plain delta;
// a clock that steps back gives a negative one (there is no lower clamp).
TEST(StepClock, ExtremeReadings) {
    constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    struct Row {
        std::int64_t last, now;
        float delta;
    };
    const Row rows[] = {
        {lo, hi, 0.05f},
        {-1, hi, 0.05f},
        {hi, lo, -18446744073.709551615f},
        {1000000000, 990000000, -0.01f},
        {hi - 5000000, hi, 0.005f},
    };
    for (const Row& r : rows) {
        FrameTiming timing;
        engine::AdvanceClock(timing, r.last);
        EXPECT_EQ(engine::AdvanceClock(timing, r.now), r.delta) << r.last << " to " << r.now;
        EXPECT_EQ(timing.lastTickNs, r.now);
        EXPECT_EQ(timing.stepAccum, r.delta);
        EXPECT_EQ(timing.frameClock, static_cast<double>(r.delta));
    }
}

TEST(StepClock, StepCountWraps) {
    const engine::FrameSettings s = Settings();
    FrameTiming timing;
    timing.stepCount = 0xFFFFFFFEu;
    EXPECT_EQ(engine::TakeStep(timing, s).frame, 0xFFFFFFFFu);
    timing.forceStep = true;
    EXPECT_EQ(engine::TakeStep(timing, s).frame, 0u);
    EXPECT_EQ(engine::TakeStep(timing, s).frame, 1u);
}

// The step clocks follow the settings of the step's frame: flow by
// speedFactor * (term * dt), sim by speedFactor * dt, gusts by dt alone.
TEST(StepClock, StepClocksScaleWithSpeed) {
    struct Row {
        float look, speed;
    };
    const Row rows[] = {{0.0f, 0.5f}, {1.0f, 0.0f}, {2.0f, 1.0f}, {3.0f, 0.25f}};
    for (const Row& r : rows) {
        const engine::FrameSettings s = Settings(r.look, r.speed);
        FrameTiming timing;
        std::int64_t now = 0;
        RunFrame(timing, now, s);
        const Frame f = RunFrame(timing, now += 20000000, s);
        ASSERT_TRUE(f.stepped);
        const float dt = 0.02f;
        EXPECT_EQ(f.step.dt, dt);
        const float first = 1.0f / 240.0f;
        const double flow = static_cast<double>(s.speedFactor * (s.flowSpeedTerm * first)) +
                            static_cast<double>(s.speedFactor * (s.flowSpeedTerm * dt));
        const double sim =
            static_cast<double>(s.speedFactor * first) + static_cast<double>(s.speedFactor * dt);
        const double gust = static_cast<double>(first) + static_cast<double>(dt);
        EXPECT_EQ(f.step.flowT, static_cast<float>(flow));
        EXPECT_EQ(f.step.simTime, static_cast<float>(sim));
        EXPECT_EQ(f.step.wind, engine::GustWind(s, static_cast<float>(gust)));
        EXPECT_EQ(engine::SpriteTime(timing), 0.02f);
    }
}

// The bookkeeping as written, kept apart from the engine's: double sums of
// float deltas and increments.
struct Reference {
    bool started = false;
    std::int64_t last = 0;
    double frame = 0.0, flow = 0.0, sim = 0.0, gust = 0.0;
    float accum = 0.0f;
    bool force = true;
};

// At every frame of irregular runs, each value sent is its accumulator
// rounded to a float.
TEST(StepClock, ValuesSentAreTheRoundedAccumulators) {
    struct Pattern {
        const char* name;
        std::vector<std::int64_t> intervalsNs;
    };
    const Pattern patterns[] = {
        {"jitter", {7000000, 9100000, 25000000, 3300000, 16600000, 1, 12000000}},
        {"stalls", {16666667, 2000000000, 0, 16566666, 16566667, 500000000, 4000000}},
        {"fast host", {1000000, 999999, 2500000, 0, 1}},
        {"slow and uneven", {49999999, 50000001, 75000000, 33333333, 120000000}},
    };
    const engine::FrameSettings s = Settings(2.0f, 0.8f);
    for (const Pattern& p : patterns) {
        FrameTiming timing;
        Reference ref;
        // A late start, so that float sums would already have lost digits.
        std::int64_t now = 3000000000000000;
        timing.frameClock = ref.frame = 400000.0;
        timing.flowClock = ref.flow = 98000.0;
        timing.simClock = ref.sim = 711000.0;
        timing.gustClock = ref.gust = 400000.0;
        for (int frame = 0; frame < 5000; ++frame) {
            if (frame > 0)
                now += p.intervalsNs[static_cast<std::size_t>(frame - 1) % p.intervalsNs.size()];
            if (!ref.started) {
                ref.last = now;
                ref.started = true;
            }
            const float d = std::min(static_cast<float>(now - ref.last) / 1e9f, 0.05f);
            ref.last = now;
            ref.frame += d;
            ref.accum += d;
            const bool due = ref.accum >= engine::StepThreshold || ref.force;

            const Frame f = RunFrame(timing, now, s);
            const std::string what = std::string(p.name) + ", frame " + std::to_string(frame);
            ASSERT_EQ(f.stepped, due) << what;
            ASSERT_EQ(engine::SpriteTime(timing), static_cast<float>(ref.frame)) << what;
            if (!due)
                continue;
            const float dt = std::max(std::min(ref.accum, 0.05f), 1.0f / 240.0f);
            ref.accum = 0.0f;
            ref.force = false;
            ref.flow += s.speedFactor * (s.flowSpeedTerm * dt);
            ref.sim += s.speedFactor * dt;
            ref.gust += dt;
            ASSERT_EQ(f.step.dt, dt) << what;
            ASSERT_EQ(f.step.flowT, static_cast<float>(ref.flow)) << what;
            ASSERT_EQ(f.step.simTime, static_cast<float>(ref.sim)) << what;
            ASSERT_EQ(f.step.wind, engine::GustWind(s, static_cast<float>(ref.gust))) << what;
        }
    }
}

} // namespace
