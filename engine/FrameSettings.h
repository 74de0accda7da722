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

// Upper-camel names are the uniforms they are sent as; lower-camel ones are
// the steps on the way. One world unit is half the reference height, with
// x to the right and y up from the viewport's centre.
struct FrameSettings {
    // The frame's pixel size: accumulation target and Res. At least 1 and at
    // most INT32_MAX each.
    std::int32_t frameWidth;
    std::int32_t frameHeight;
    // A 16:9 frame whose height is the viewport's shorter side (the viewport
    // itself when it is 16:9); the world frame and pixel scales follow it.
    float referenceWidth;
    float referenceHeight;
    float Aspect;        // half the visible width, world units
    float YS;            // half the visible height, world units (1 in landscape)
    float YD;            // YS - 1: how far the top and bottom edges lie beyond +-1
    float HalfH;         // pixels per world unit
    float Px;            // referenceHeight / 1080: pixel scale of the glow radii
    float Texel[2];      // one texel of the accumulation target, (1 / W, 1 / H)
    std::int32_t Res[2]; // frame size in pixels, for the credit tag
    // The viewport origin's bits as stored; an origin past INT32_MAX reads as
    // negative, just as glUniform2i would take it.
    std::int32_t Org[2];

    std::int32_t lookIndex; // the LookPresets row
    float speedFactor;      // 1/3 .. 3 from Speed
    float amountFactor;     // 0 .. 2^1.6 from Amount
    float sizeFactor;       // 0.4 .. 2.5 from Size

    float baseCount;            // the look's flakes for a 16:9 frame at Amount 0.5
    std::int32_t particleCount; // active flakes: Count, point draw, simulation rows

    float FlowFreq; // flow-noise cells per world unit
    float Turb;     // strength of the flow field
    float Drag;     // rate toward the target velocity, per second (> 0)
    float Grav;     // gravity before the depth fall factor
    float DepthK;   // depth strength, 0 .. 2 x the look's depthScale
    float Life;     // longest flake lifetime, seconds
    float flowRate; // flow-clock units per second of step time
    // L.flowSpeed^2 * 0.9 + 0.02: the flow clock grows by
    // speedFactor * (flowSpeedTerm * dt), dt multiplied in first.
    float flowSpeedTerm;
    float windBias; // the Wind parameter limited to [-1, 1], added to the gusts

    float SizePx;    // base flake diameter, pixels
    float SizeSpd;   // streak strength
    float Gain;      // flake brightness
    float Sparkle;   // glint strength
    float Colour[3]; // flake tint, each 0 .. 1

    float Glow;          // glow strength of the composite
    float Black;         // 1.0: opaque black background; 0.0: transparent overlay
    std::int32_t Credit; // 1: draw the credit tag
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
