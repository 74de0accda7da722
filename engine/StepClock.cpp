// Step cadence arithmetic in the order written: float delta, float
// accumulator and step length, double clock sums rounded to float on output.
#include "engine/StepClock.h"

#include <algorithm>

namespace engine {

namespace {

// reading - last as a float, exact before the rounding to float even where the
// int64 subtraction itself would overflow.
float ElapsedNs(std::int64_t reading, std::int64_t last) {
    const auto r = static_cast<std::uint64_t>(reading);
    const auto l = static_cast<std::uint64_t>(last);
    if (reading >= last)
        return static_cast<float>(r - l);
    return -static_cast<float>(l - r);
}

} // namespace

float AdvanceClock(FrameTiming& timing, std::int64_t nowNs) {
    if (!timing.clockStarted) {
        timing.lastTickNs = nowNs;
        timing.clockStarted = true;
    }
    float d = ElapsedNs(nowNs, timing.lastTickNs) / 1e9f;
    d = std::min(d, MaxFrameDelta);
    timing.lastTickNs = nowNs;
    timing.frameClock += d;
    timing.stepAccum += d;
    return d;
}

bool StepDue(const FrameTiming& timing) {
    return timing.stepAccum >= StepThreshold || timing.forceStep;
}

StepValues TakeStep(FrameTiming& timing, const FrameSettings& settings) {
    const float dt = std::max(std::min(timing.stepAccum, MaxFrameDelta), MinStepLength);
    timing.stepAccum = 0.0f;
    timing.forceStep = false;
    ++timing.stepCount;

    const float flowStep = settings.speedFactor * (settings.flowSpeedTerm * dt);
    const float simStep = settings.speedFactor * dt;
    timing.flowClock += flowStep;
    timing.simClock += simStep;
    timing.gustClock += dt;

    const float gustTime = static_cast<float>(timing.gustClock);
    return StepValues{timing.stepCount, dt, static_cast<float>(timing.flowClock),
                      static_cast<float>(timing.simClock), GustWind(settings, gustTime)};
}

} // namespace engine
