// Everything a frame or step sends to the shaders, derived from the twelve
// stored parameter values and the host viewport. Pure and stateless: usable
// without a GL context, same record for the same inputs.
#pragma once

#include "engine/Parameters.h"

#include <cstdint>

namespace engine {

// The host viewport as the framework records it.
struct Viewport {
    std::uint32_t x, y, width, height;
};

struct FrameSettings {
    // At least 1 and at most INT32_MAX each.
    std::int32_t frameWidth;
    std::int32_t frameHeight;
    float referenceWidth;
    float referenceHeight;
    float Aspect;
    float YS;
    float YD;
    float HalfH;
    float Px;
    float Texel[2];
    std::int32_t Res[2];
    // The viewport origin's bits as stored; an origin past INT32_MAX reads as
    // negative, just as glUniform2i would take it.
    std::int32_t Org[2];

    std::int32_t lookIndex;
    float speedFactor;
    float amountFactor;
    float sizeFactor;

    float baseCount;
    std::int32_t particleCount;

    float FlowFreq;
    float Turb;
    float Drag;
    float Grav;
    float DepthK;
    float Life;
    float flowRate;
    // L.flowSpeed^2 * 0.9 + 0.02: the flow clock grows by
    // speedFactor * (flowSpeedTerm * dt), dt multiplied in first.
    float flowSpeedTerm;
    float windBias;

    float SizePx;
    float SizeSpd;
    float Gain;
    float Sparkle;
    float Colour[3];

    float Glow;
    float Black;
    std::int32_t Credit;
};

// Side of the square particle state textures: flake id sits at column
// id % StateSize, row id / StateSize. Its square is the flake capacity.
constexpr int StateSize = 512;
constexpr std::int32_t MaxParticleCount = StateSize * StateSize;

// The float one unit below the nearest float to 8.64.
constexpr float LifeConstant = 8.6399994f;

FrameSettings ComputeFrameSettings(const float (&paramValues)[ParamCount], const Viewport& currentViewport);

// The step's Wind uniform at gust clock t seconds (the clock after the step).
float GustWind(const FrameSettings& settings, float t);

} // namespace engine
