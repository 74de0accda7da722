// The frame driver's clocks and step cadence: reading the frame delta, the
// step decision and the bookkeeping of one step. Pure: the caller reads the
// monotonic clock and passes its value in; no GL.
#pragma once

#include "engine/FrameSettings.h"

#include <cstdint>

namespace engine {

// The four clocks sum in double so that week-long runs keep their resolution;
// every delta and increment is still a float computed as in single precision,
// and the shaders get each clock rounded to a float. None is ever reset.
struct FrameTiming {
    bool clockStarted = false;
    bool forceStep = true;
    double frameClock = 0.0;
    float stepAccum = 0.0f;
    double flowClock = 0.0;
    double simClock = 0.0;
    double gustClock = 0.0;
    // Wraps modulo 2^32.
    std::uint32_t stepCount = 0;
    std::int64_t lastTickNs = 0;
};

// What a step's simulation pass sends: Frame, Dt, FlowT, Time and Wind.
struct StepValues {
    std::uint32_t frame; // Frame: the step number, seed of the step's random draws
    float dt;            // Dt: the step's length in seconds, 1/240 .. 0.05
    float flowT;         // FlowT: the flow clock, time coordinate of the flow noise
    float simTime;       // Time: the simulation clock that drives the sway
    float wind;          // Wind: gusts plus the Wind parameter, world units per second
};

// 1/60 - 0.0001 in single precision (bits 0x3C87B6D2), one unit above the
// nearest float to the exact difference.
constexpr float StepThreshold = 1.0f / 60.0f - 0.0001f;
constexpr float MaxFrameDelta = 0.05f;
constexpr float MinStepLength = 1.0f / 240.0f;

// Adds this frame's delta (0 on the first reading, at most 0.05 s) to the
// frame clock and the step accumulator; returns the delta.
float AdvanceClock(FrameTiming& timing, std::int64_t nowNs);

bool StepDue(const FrameTiming& timing);

// Takes the step that StepDue asked for: its length, the step clocks and the
// wind, given the settings of this frame.
StepValues TakeStep(FrameTiming& timing, const FrameSettings& settings);

// The sprite pass's Time: the frame clock, not the simulation clock.
inline float SpriteTime(const FrameTiming& timing) {
    return static_cast<float>(timing.frameClock);
}

} // namespace engine
