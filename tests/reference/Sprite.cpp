// Sprite reference in float with the shader's operation order. Transcendentals
// (sin, pow, exp, sqrt) are the C library's; they differ from the GPU's in the
// last bits, which the tests' tolerances account for.
#include "reference/Sprite.h"

#include "reference/Prelude.h"

#include <algorithm>
#include <cmath>

namespace reference {

// Works out in float what the flake sprite shaders draw. SpriteVertexStage turns one flake's state
// into a point size, clip position, colour and the values vDir, vK, vDisc and vGl; SpriteProfile
// takes that SpriteVertex and returns the brightness at one point of the square. The two must
// agree on the stretch k and the glint growth 1 + 1.6 gl, because the profile undoes in its
// coordinates what the vertex stage added to the point size. No state is kept between calls.
float Smoothstep(float e0, float e1, float x) {
    float t = Clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

float Clamp(float x, float lo, float hi) {
    return std::min(std::max(x, lo), hi);
}

float Step(float e, float x) {
    return x < e ? 0.0f : 1.0f;
}

SpriteVertex SpriteVertexStage(const SpriteUniforms& u, const FlakeTexels& flake, SpriteTerms* terms) {
    SpriteTerms t;
    SpriteVertex out;
    const float age = flake.s0[2];
    const float life = flake.s0[3];
    if (life <= 0.0f || age < 0.0f || age >= life) {
        t.culled = true;
        // Outside the clip volume, since 2 exceeds w = 1, so a dead or unspawned flake draws
        // nothing. Returning here also keeps life = 0 out of the division below.
        out.position = {2.0f, 2.0f, 2.0f, 1.0f};
        out.pointSize = 0.0f;
        out.vCol = {0.0f, 0.0f, 0.0f};
        out.vDir = {1.0f, 0.0f};
        out.vK = 1.0f;
        if (terms)
            *terms = t;
        return out;
    }
    const float a = age / life;
    const float vx = flake.s1[0];
    const float vy = flake.s1[1];
    const float seed = flake.s1[2];
    const float spd = std::sqrt(vx * vx + vy * vy);
    t.fade = Smoothstep(0.0f, 0.08f, a) * (1.0f - Smoothstep(0.6f, 1.0f, a));

    t.z = depthOf(seed);
    const float z = t.z;
    const float dk = std::min(u.DepthK, 1.0f);
    const float z2 = z * z;
    const float z7 = z2 * z2 * z2 * z;
    t.rel = Mix(0.8f, 0.45f + 1.4f * z2, dk) + 10.0f * z7 * u.DepthK;
    t.sz = u.SizePx * t.rel;

    t.tw = 0.65f + 0.35f * std::sin(u.Time * (1.5f + 4.0f * fract(seed * 11.1f)) + seed * 40.0f);
    t.gp = std::sin(u.Time * (0.5f + 1.0f * fract(seed * 5.13f)) + seed * 91.0f);
    // The base is held at 0 or above because the even power would otherwise flash on the negative
    // half of the sine too. A gp of 0.9 gives only about 0.002, so glints are brief.
    t.gl = u.Sparkle * Step(0.55f, fract(seed * 7.77f)) * std::pow(std::max(t.gp, 0.0f), 60.0f);
    const float gl = t.gl;

    const float trav = spd * u.HalfH * 0.05f * u.SizeSpd;
    float k = Clamp(std::max(1.0f + u.SizeSpd * spd * 6.0f, trav / std::max(t.sz, 1.0f)), 1.0f, 48.0f);
    float ps = t.sz * k * (1.0f + 1.6f * gl);
    t.k0 = k;
    t.ps0 = ps;
    t.energy = 1.0f;
    // Below 1.5 pixels the size is held and the lost area becomes dimming: ps = 0.75 is drawn at
    // 1.5 with energy 0.25.
    if (ps < 1.5f) {
        t.energy = (ps / 1.5f) * (ps / 1.5f);
        ps = 1.5f;
    }
    // Shortening k by the same ratio keeps the streak's width: sz 32 with k 4 wants 128, and a cap
    // of 64 leaves k = 2.
    if (ps > u.MaxPt) {
        k = std::max(1.0f, k * u.MaxPt / ps);
        ps = u.MaxPt;
    }
    out.pointSize = ps;
    out.position = {flake.s0[0] / u.Aspect, flake.s0[1] / u.YS, 0.0f, 1.0f};

    float b = u.Gain * t.fade * t.tw * t.energy / std::sqrt(k) / std::max(t.rel, 1.0f);
    t.depthDim = Mix(1.0f, 0.30f + 0.70f * z, dk);
    t.depthBoost = 1.0f + 0.6f * z + 0.12f * t.rel;
    b = b * t.depthDim * t.depthBoost;
    out.vDisc = Clamp(Smoothstep(0.55f, 0.92f, z) * u.DepthK, 0.0f, 1.0f);
    b = b * (1.0f + 0.8f * out.vDisc);
    b = b * (1.0f + 3.0f * gl);
    t.b = b;

    const float white = 0.5f * std::min(gl, 1.0f);
    for (int i = 0; i < 3; ++i)
        out.vCol[i] = Mix(u.Colour[i], 1.0f, white) * b;
    if (spd > 1e-4f)
        out.vDir = {vx / spd, vy / spd};
    else
        out.vDir = {1.0f, 0.0f};
    out.vK = k;
    out.vGl = gl;
    if (terms)
        *terms = t;
    return out;
}

float SpriteProfile(float qx, float qy, const SpriteVertex& v, float* r2Out) {
    const float grow = 1.0f + 1.6f * v.vGl;
    const float cx = qx * grow;
    const float cy = qy * grow;
    const float al = cx * v.vDir[0] + cy * v.vDir[1];
    // Scaling only the axis across the motion narrows the core to 1 / vK of its length.
    const float pe = (cx * -v.vDir[1] + cy * v.vDir[0]) * v.vK;
    const float r2 = al * al + pe * pe;
    if (r2Out)
        *r2Out = r2;
    float f = 0.0f;
    if (r2 <= 1.0f)
        f = std::exp(-r2 * 4.5f) + 0.6f * std::exp(-r2 * 18.0f);
    if (v.vDisc > 0.0f && r2 <= 1.0f)
        f = Mix(f, 0.42f * (1.0f - Smoothstep(0.30f, 1.0f, r2)) * (0.75f + 0.45f * r2), v.vDisc);
    if (v.vGl > 0.001f) {
        const float ax = std::fabs(qx);
        const float ay = std::fabs(qy);
        const float s = std::max(std::exp(-ay * 26.0f) * (1.0f - ax), std::exp(-ax * 26.0f) * (1.0f - ay));
        f = std::max(f, s * std::min(v.vGl, 1.0f) * 0.5f);
    }
    return f > 0.0f ? f : 0.0f;
}

} // namespace reference
