// The simulation fragment source. Its arithmetic is mirrored operation for
// operation by the CPU reference in tests/reference/Simulation.cpp; change one
// and the other together. Sums are written out left to right on purpose, so
// both sides round alike.
#include "shaders/Simulation.h"

namespace shaders {

const char SimulationFragmentSource[] = R"(#version 410 core
uniform sampler2D S0;
uniform sampler2D S1;
uniform int Count;
uniform uint Frame;
uniform float Dt;
uniform float FlowT;
uniform float FlowFreq;
uniform float Turb;
uniform float Drag;
uniform float Grav;
uniform float Aspect;
uniform float Life;
uniform float Time;
uniform float Wind;
layout(location = 0) out vec4 o0;
layout(location = 1) out vec4 o1;
//COMMON

// Lattice gradient from the hash: three 10-bit fields mapped onto [-1, 1].
// Negative coordinates keep their bit pattern, so the offset add wraps.
vec3 grad(ivec3 i) {
    uint h = pcg(uvec3(i) + uvec3(7u, 131u, 977u));
    return vec3(h & 1023u, (h >> 10) & 1023u, (h >> 20) & 1023u) / 511.5 - 1.0;
}

// Gradient noise with the quintic fade and its analytic gradient:
// (n, dn/dx, dn/dy, dn/dz).
vec4 noised(vec3 x) {
    vec3 f = floor(x);
    ivec3 i = ivec3(f);
    vec3 w = x - f;
    vec3 u = w * w * w * (w * (w * 6.0 - 15.0) + 10.0);
    vec3 du = 30.0 * w * w * (w * (w - 2.0) + 1.0);

    vec3 ga = grad(i + ivec3(0, 0, 0));
    vec3 gb = grad(i + ivec3(1, 0, 0));
    vec3 gc = grad(i + ivec3(0, 1, 0));
    vec3 gd = grad(i + ivec3(1, 1, 0));
    vec3 ge = grad(i + ivec3(0, 0, 1));
    vec3 gf = grad(i + ivec3(1, 0, 1));
    vec3 gg = grad(i + ivec3(0, 1, 1));
    vec3 gh = grad(i + ivec3(1, 1, 1));

    float va = dot(ga, w - vec3(0.0, 0.0, 0.0));
    float vb = dot(gb, w - vec3(1.0, 0.0, 0.0));
    float vc = dot(gc, w - vec3(0.0, 1.0, 0.0));
    float vd = dot(gd, w - vec3(1.0, 1.0, 0.0));
    float ve = dot(ge, w - vec3(0.0, 0.0, 1.0));
    float vf = dot(gf, w - vec3(1.0, 0.0, 1.0));
    float vg = dot(gg, w - vec3(0.0, 1.0, 1.0));
    float vh = dot(gh, w - vec3(1.0, 1.0, 1.0));

    float kxy = va - vb - vc + vd;
    float kyz = va - vc - ve + vg;
    float kzx = va - vb - ve + vf;
    float kxyz = -va + vb + vc - vd + ve - vf - vg + vh;
    vec3 gxy = ga - gb - gc + gd;
    vec3 gyz = ga - gc - ge + gg;
    vec3 gzx = ga - gb - ge + gf;
    vec3 gxyz = -ga + gb + gc - gd + ge - gf - gg + gh;

    float n = va + u.x * (vb - va) + u.y * (vc - va) + u.z * (ve - va) + u.x * u.y * kxy + u.y * u.z * kyz +
              u.z * u.x * kzx + u.x * u.y * u.z * kxyz;
    vec3 d = ga + u.x * (gb - ga) + u.y * (gc - ga) + u.z * (ge - ga) + u.x * u.y * gxy + u.y * u.z * gyz +
             u.z * u.x * gzx + u.x * u.y * u.z * gxyz;
    vec3 dndu = vec3((vb - va) + u.y * kxy + u.z * kzx + u.y * u.z * kxyz,
                     (vc - va) + u.z * kyz + u.x * kxy + u.z * u.x * kxyz,
                     (ve - va) + u.x * kzx + u.y * kyz + u.x * u.y * kxyz);
    return vec4(n, d + du * dndu);
}

// divergence-free 2D flow = rotated gradient of a scalar potential (2 octaves)
vec2 curl(vec2 p) {
    vec4 a = noised(vec3(p.x * FlowFreq, p.y * FlowFreq, FlowT));
    vec4 b = noised(vec3(p.x * FlowFreq * 2.13 + 17.3, p.y * FlowFreq * 2.13 + 17.3, FlowT * 1.37 + 4.1));
    vec2 g = a.yz + 0.5 * b.yz;
    return vec2(g.y, -g.x);
}

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int id = texel.y * 512 + texel.x;
    vec4 s0 = texelFetch(S0, texel, 0);
    vec4 s1 = texelFetch(S1, texel, 0);
    if (id >= Count) {
        o0 = s0;
        o1 = s1;
        return;
    }
    vec2 p = s0.xy;
    float age = s0.z;
    float life = s0.w;
    vec2 v = s1.xy;
    float seed = s1.z;

    uint uid = uint(id);
    float r0 = rnd(uvec3(uid, Frame, 1u));
    float r1 = rnd(uvec3(uid, Frame, 2u));
    float r2 = rnd(uvec3(uid, Frame, 3u));
    float r3 = rnd(uvec3(uid, Frame, 4u));
    float r4 = rnd(uvec3(uid, Frame, 5u));

    bool first = life <= 0.0;
    if (first || age >= life) {
        // spawn: depth layers fall at different speeds (parallax), with a steady wind slant
        seed = rnd(uvec3(uid, Frame, 9u));
        life = Life * (0.45 + 0.55 * r3);
        age = 0.0;
        float z = depthOf(seed);
        float g = max(Grav, 0.0) * fallK(z);
        float term = g / Drag;
        p = vec2((r0 * 2.0 - 1.0) * Aspect * 1.05, YP(1.03 + r1 * 0.05));
        v = vec2((r2 - 0.5) * 0.04 + 0.28 * term + Wind * (0.4 + 0.6 * z), -0.05 - 0.1 * r4);
        if (first) {
            p.y = YM(r1 * 2.0 - 1.0);
            age = r3 * life;
        }
        // start at terminal speed: no density bands
        v.y = min(v.y, -term);
        if (!first) {
            // spread spawns over one step's travel: no rows
            p.y = YP(1.02 + r1 * max(0.05, -v.y * Dt * 1.3));
        }
        o0 = vec4(p, age, life);
        o1 = vec4(v, seed, 0.0);
        return;
    }

    float z = depthOf(seed);
    vec2 wind = curl(p) * Turb;
    float g = Grav * fallK(z);
    float term = max(g, 0.0) / Drag;
    // slant + wind + flake sway
    wind.x = wind.x + 0.28 * term + Wind * (0.4 + 0.6 * z) +
             0.07 * (0.4 + z) * sin(Time * (0.5 + 0.7 * fract(seed * 2.9)) + seed * 37.0) / (1.0 + term);
    v = v + (wind - v) * (1.0 - exp(-Drag * Dt));
    v.y = v.y - g * Dt;
    float sp = length(v);
    if (sp > 4.0)
        v = v * (4.0 / sp);
    p = p + v * Dt;
    // die at the bottom edge, not mid-air
    age = min(age + Dt, life * 0.5);
    float mx = Aspect + 0.05;
    if (p.x > mx)
        p.x = p.x - 2.0 * mx;
    else if (p.x < -mx)
        p.x = p.x + 2.0 * mx;
    if (p.y < YN(-1.08) || p.y > YP(1.4))
        age = life;
    o0 = vec4(p, age, life);
    o1 = vec4(v, seed, 0.0);
}
)";

} // namespace shaders
