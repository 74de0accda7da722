// CPU reference of the flake sprite program in 32-bit floats, in the shader's
// order of operations: the vertex stage's outputs for one flake and the
// fragment stage's profile at one sprite coordinate. No GL.
#pragma once

#include <array>

namespace reference {

struct SpriteUniforms {
    float Aspect = 1.7777778f;
    float YS = 1.0f;
    float DepthK = 1.0f;
    float SizePx = 4.0f;
    float SizeSpd = 0.0f;
    float Gain = 1.0f;
    float Sparkle = 0.0f;
    float Time = 0.0f;
    float MaxPt = 64.0f;
    float HalfH = 180.0f;
    std::array<float, 3> Colour{1.0f, 1.0f, 1.0f};
};

// One flake as the simulation leaves it: (x, y, age, life) and (vx, vy, seed, 0).
struct FlakeTexels {
    std::array<float, 4> s0{};
    std::array<float, 4> s1{};
};

// Everything the vertex stage writes, in transform-feedback order.
struct SpriteVertex {
    std::array<float, 4> position{};
    float pointSize = 0.0f;
    std::array<float, 3> vCol{};
    std::array<float, 2> vDir{};
    float vK = 0.0f;
    float vDisc = 0.0f;
    float vGl = 0.0f;
};

// Intermediate values of the vertex stage, for tests that pin one rule down.
struct SpriteTerms {
    bool culled = false;
    float fade = 0.0f;
    float z = 0.0f;
    float rel = 0.0f;
    float sz = 0.0f;
    float tw = 0.0f;
    float gp = 0.0f;
    float gl = 0.0f;
    // k and ps before the sub-pixel rule and the size cap.
    float k0 = 0.0f;
    float ps0 = 0.0f;
    float energy = 0.0f;
    float depthDim = 0.0f;   // mix(1, 0.30 + 0.70 z, Dk)
    float depthBoost = 0.0f; // 1 + 0.6 z + 0.12 rel
    float b = 0.0f;
};

SpriteVertex SpriteVertexStage(const SpriteUniforms& u, const FlakeTexels& flake,
                               SpriteTerms* terms = nullptr);

// The profile value f at sprite coordinate q (x right, y up, -1..1 across the
// square, after the point-coord flip); 0 means the fragment is discarded.
// *r2 receives the core ellipse radius squared, so callers can stay clear of
// the r2 = 1 rim where GPU and CPU may round to different sides.
float SpriteProfile(float qx, float qy, const SpriteVertex& v, float* r2 = nullptr);

// GLSL built-ins the sprite stage uses beyond the prelude's fract, in float.
float Smoothstep(float e0, float e1, float x);
float Mix(float a, float b, float t);
float Clamp(float x, float lo, float hi);
float Step(float e, float x);

} // namespace reference
