// The five looks of the plug-in, one constant row each, in the order of the
// Look parameter's elements. Pure data: no GL, no state.
#pragma once

#include <iterator>

namespace engine {

struct LookPreset {
    const char* name;
    float density;
    float size;
    float gain;
    float glow;
    float flowFreq;
    float flowSpeed;
    float turbulence;
    float gravity;
    float drag;
    float streak;
    float gustWind;
    float gustDepth;
    float sparkle;
    float depthScale;
};

// Each value is the float nearest to the decimal written. Columns: density,
// size, gain, glow, flowFreq, flowSpeed, turbulence, gravity, drag, streak,
// gustWind, gustDepth, sparkle, depthScale.
// clang-format off
inline constexpr LookPreset LookPresets[] = {
    {"Gentle Dora",  0.11f, 0.36f, 0.85f, 0.40f, 0.30f, 0.25f, 0.20f, 0.12f, 0.55f, 0.0f, 0.0f,  0.0f,  0.0f, 1.0f},
    {"Heavy Dora",   0.24f, 0.32f, 0.80f, 0.45f, 0.30f, 0.30f, 0.18f, 0.16f, 0.55f, 0.0f, 0.08f, 0.30f, 0.0f, 0.75f},
    {"Blizzard",     0.26f, 0.22f, 1.05f, 0.35f, 0.35f, 0.50f, 0.25f, 0.32f, 0.50f, 0.3f, 0.90f, 0.50f, 0.0f, 0.60f},
    {"Bokeh Flakes", 0.07f, 0.52f, 0.60f, 0.60f, 0.25f, 0.20f, 0.15f, 0.08f, 0.55f, 0.0f, 0.0f,  0.0f,  0.0f, 1.70f},
    {"Sparkle Dora", 0.13f, 0.34f, 0.80f, 0.50f, 0.30f, 0.22f, 0.18f, 0.10f, 0.55f, 0.0f, 0.0f,  0.0f,  1.0f, 1.0f},
};
// clang-format on

// The Look parameter's element count: one per row.
constexpr int LookCount = static_cast<int>(std::size(LookPresets));

} // namespace engine
