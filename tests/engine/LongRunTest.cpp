// Week-long runs of the step bookkeeping with a driven clock: the clocks keep
// time, the values sent keep moving, the cadence holds. Also prints how far
// single-precision clock sums would have drifted over the same run.
#include "engine/StepClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int64_t Day = 86400;
constexpr std::int64_t Week = 7 * Day;

engine::FrameSettings Settings(float look, float speed) {
    float values[engine::ParamCount];
    engine::SetDefaults(values);
    values[engine::ParamLook] = look;
    values[engine::ParamSpeed] = speed;
    return engine::ComputeFrameSettings(values, engine::Viewport{0, 0, 320, 180});
}

// Host frame i of a steady rate, in nanoseconds, rounded to the nearest ns.
std::int64_t TickNs(std::int64_t frame, std::int64_t hz) {
    return (frame * 1000000000 + hz / 2) / hz;
}

double RelativeError(double value, double expected) {
    return std::fabs(value - expected) / expected;
}

// The clocks as they were once kept: float sums of the same float increments.
struct FloatClocks {
    float frame = 0.0f, flow = 0.0f, sim = 0.0f, gust = 0.0f;
};

// The values a run sends, checked to rise and, late in the run, to move at
// least once in every four frames.
struct Sent {
    float history[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t count = 0;
    std::int64_t decreases = 0;
    std::int64_t stalls = 0;
    void Add(float v, bool late) {
        const float previous = history[(count + 3) % 4];
        const float fourBack = history[count % 4];
        if (count > 0 && v < previous)
            ++decreases;
        if (late && count >= 4 && !(v > fourBack))
            ++stalls;
        history[count % 4] = v;
        ++count;
    }
};

TEST(LongRun, SixtyHertzForAWeek) {
    const std::int64_t hz = 60;
    const std::int64_t frames = Week * hz;
    // Blizzard at a raised speed: all four clocks run at different rates.
    const engine::FrameSettings s = Settings(2.0f, 0.75f);
    const double speed = s.speedFactor;
    const double flowRate = static_cast<double>(s.speedFactor) * static_cast<double>(s.flowSpeedTerm);
    const double first = 1.0 / 240.0;

    engine::FrameTiming timing;
    FloatClocks old;
    Sent spriteTime, flowT, simTime, gustTime;
    std::int64_t steps = 0;
    const std::int64_t start = 5000000000;

    for (std::int64_t i = 0; i <= frames; ++i) {
        const float d = engine::AdvanceClock(timing, start + TickNs(i, hz));
        old.frame += d;
        if (!engine::StepDue(timing)) {
            ADD_FAILURE() << "no step at frame " << i;
            break;
        }
        const engine::StepValues v = engine::TakeStep(timing, s);
        const float dt = v.dt;
        ++steps;
        old.flow += s.speedFactor * (s.flowSpeedTerm * dt);
        old.sim += s.speedFactor * dt;
        old.gust += dt;

        const bool late = i >= frames - Day * hz;
        spriteTime.Add(engine::SpriteTime(timing), late);
        flowT.Add(v.flowT, late);
        simTime.Add(v.simTime, late);
        gustTime.Add(static_cast<float>(timing.gustClock), late);

        if (i > 0 && i % (Day * hz) == 0) {
            const double elapsed = static_cast<double>(TickNs(i, hz)) / 1e9;
            const double stepTime = elapsed + first;
            const double day = static_cast<double>(i / (Day * hz));
            EXPECT_LT(RelativeError(timing.frameClock, elapsed), 1e-4) << "day " << day;
            EXPECT_LT(RelativeError(timing.flowClock, flowRate * stepTime), 1e-4) << "day " << day;
            EXPECT_LT(RelativeError(timing.simClock, speed * stepTime), 1e-4) << "day " << day;
            EXPECT_LT(RelativeError(timing.gustClock, stepTime), 1e-4) << "day " << day;
            std::printf("day %.0f: drift of double sums (frame, flow, sim, gust) %.2e %.2e %.2e %.2e; "
                        "of float sums %.2e %.2e %.2e %.2e\n",
                        day, RelativeError(timing.frameClock, elapsed),
                        RelativeError(timing.flowClock, flowRate * stepTime),
                        RelativeError(timing.simClock, speed * stepTime),
                        RelativeError(timing.gustClock, stepTime), RelativeError(old.frame, elapsed),
                        RelativeError(old.flow, flowRate * stepTime),
                        RelativeError(old.sim, speed * stepTime), RelativeError(old.gust, stepTime));
            std::printf(
                "       float sums (frame, flow, sim, gust) %.3f %.3f %.3f %.3f s, expected %.3f %.3f "
                "%.3f %.3f s\n",
                old.frame, old.flow, old.sim, old.gust, elapsed, flowRate * stepTime, speed * stepTime,
                stepTime);
        }
    }
    EXPECT_EQ(steps, frames + 1);
    for (const Sent* sent : {&spriteTime, &flowT, &simTime, &gustTime}) {
        EXPECT_EQ(sent->decreases, 0);
        EXPECT_EQ(sent->stalls, 0);
    }
}

// The step decision reads only stepAccum, which restarts at every step, so a
// week of 144 Hz frames still steps on every third frame.
TEST(LongRun, CadenceAtOneFortyFourHertzAfterAWeek) {
    const std::int64_t hz = 144;
    const std::int64_t frames = Week * hz;
    const engine::FrameSettings s = Settings(1.0f, 0.5f);
    engine::FrameTiming timing;
    std::int64_t offCadence = 0;
    std::int64_t lastStep = 0;
    for (std::int64_t i = 0; i <= frames + 3 * 144; ++i) {
        engine::AdvanceClock(timing, TickNs(i, hz));
        if (!engine::StepDue(timing))
            continue;
        const engine::StepValues v = engine::TakeStep(timing, s);
        if (i > 0 && i - lastStep != 3)
            ++offCadence;
        lastStep = i;
        if (i > frames) {
            EXPECT_NEAR(v.dt, 3.0f / 144.0f, 1e-4f) << "frame " << i;
        }
    }
    EXPECT_EQ(offCadence, 0);
    EXPECT_EQ(timing.stepCount, static_cast<std::uint32_t>((frames + 3 * 144) / 3 + 1));
    EXPECT_LT(RelativeError(timing.frameClock, static_cast<double>(Week) + 3.0), 1e-4);
}

} // namespace
