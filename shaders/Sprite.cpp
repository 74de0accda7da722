// Flake sprite sources: the vertex stage turns one flake's state texels into a
// sized, tinted point; the fragment stage shapes it into core, streak, disc and
// star. The light goes into the colour channels; alpha stays 0 for the composite.
#include "shaders/Sprite.h"

namespace shaders {

const char SpriteVertexSource[] = R"(#version 410 core
uniform sampler2D S0;
uniform sampler2D S1;
uniform float Aspect;
uniform float SizePx;
uniform float SizeSpd;
uniform float Gain;
uniform float Sparkle;
uniform float Time;
uniform float MaxPt;
uniform float HalfH;
uniform vec3 Colour;
out vec3 vCol;
out vec2 vDir;
out float vK;
out float vDisc;
out float vGl;
//COMMON
void main() {
    int n = gl_VertexID;
    ivec2 texel = ivec2(n % 512, n / 512);
    vec4 s0 = texelFetch(S0, texel, 0);
    vec4 s1 = texelFetch(S1, texel, 0);
    float age = s0.z;
    float life = s0.w;
    // Never spawned, or died this step and waits for its respawn: park the
    // vertex outside the clip volume so it makes no fragments.
    if (life <= 0.0 || age < 0.0 || age >= life) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        gl_PointSize = 0.0;
        vCol = vec3(0.0);
        vDir = vec2(1.0, 0.0);
        vK = 1.0;
        vDisc = 0.0;
        vGl = 0.0;
        return;
    }
    float a = age / life;
    vec2 v = s1.xy;
    float seed = s1.z;
    float spd = length(v);
    float fade = smoothstep(0.0, 0.08, a) * (1.0 - smoothstep(0.6, 1.0, a));

    float z = depthOf(seed);
    float Dk = min(DepthK, 1.0);
    // few big near bokeh flakes
    float z2 = z * z;
    float z7 = z2 * z2 * z2 * z;
    float rel = mix(0.8, 0.45 + 1.4 * z2, Dk) + 10.0 * z7 * DepthK;
    float sz = SizePx * rel;

    float tw = 0.65 + 0.35 * sin(Time * (1.5 + 4.0 * fract(seed * 11.1)) + seed * 40.0);

    // now and then a flake catches the light
    float gp = sin(Time * (0.5 + 1.0 * fract(seed * 5.13)) + seed * 91.0);
    float gl = Sparkle * step(0.55, fract(seed * 7.77)) * pow(max(gp, 0.0), 60.0);

    // Streak length follows a fixed 0.05 s exposure, not the step length.
    float trav = spd * HalfH * 0.05 * SizeSpd;
    float k = clamp(max(1.0 + SizeSpd * spd * 6.0, trav / max(sz, 1.0)), 1.0, 48.0);

    float ps = sz * k * (1.0 + 1.6 * gl);
    float energy = 1.0;
    // sub-pixel: keep crisp, dim instead
    if (ps < 1.5) {
        energy = (ps / 1.5) * (ps / 1.5);
        ps = 1.5;
    }
    // never squash below round (k < 1 would clip the disc)
    if (ps > MaxPt) {
        k = max(1.0, k * MaxPt / ps);
        ps = MaxPt;
    }
    gl_PointSize = ps;
    gl_Position = vec4(s0.x / Aspect, YDIV(s0.y), 0.0, 1.0);

    float b = Gain * fade * tw * energy / sqrt(k) / max(rel, 1.0);
    // depth: far = dim + small, near = bright
    b = b * mix(1.0, 0.30 + 0.70 * z, Dk) * (1.0 + 0.6 * z + 0.12 * rel);
    // only the nearest flakes = soft out-of-focus discs
    vDisc = clamp(smoothstep(0.55, 0.92, z) * DepthK, 0.0, 1.0);
    b = b * (1.0 + 0.8 * vDisc);
    b = b * (1.0 + 3.0 * gl);

    vCol = mix(Colour, vec3(1.0), 0.5 * min(gl, 1.0)) * b;
    vDir = spd > 1e-4 ? v / spd : vec2(1.0, 0.0);
    vK = k;
    vGl = gl;
}
)";

const char SpriteFragmentSource[] = R"(#version 410 core
in vec3 vCol;
in vec2 vDir;
in float vK;
in float vDisc;
in float vGl;
out vec4 fragColor;
void main() {
    // point-coord origin is upper-left
    vec2 q = gl_PointCoord * 2.0 - 1.0;
    q.y = -q.y;
    // The glint enlarged the square; the core keeps its own size inside it.
    vec2 qc = q * (1.0 + 1.6 * vGl);
    float al = dot(qc, vDir);
    float pe = dot(qc, vec2(-vDir.y, vDir.x)) * vK;
    float r2 = al * al + pe * pe;
    float f = 0.0;
    if (r2 <= 1.0)
        f = exp(-r2 * 4.5) + 0.6 * exp(-r2 * 18.0);
    // soft translucent disc, faint rim
    if (vDisc > 0.0 && r2 <= 1.0)
        f = mix(f, 0.42 * (1.0 - smoothstep(0.30, 1.0, r2)) * (0.75 + 0.45 * r2), vDisc);
    // 4-point star glint
    if (vGl > 0.001) {
        float s = max(exp(-abs(q.y) * 26.0) * (1.0 - abs(q.x)), exp(-abs(q.x) * 26.0) * (1.0 - abs(q.y)));
        f = max(f, s * min(vGl, 1.0) * 0.5);
    }
    if (f <= 0.0)
        discard;
    fragColor = vec4(vCol * f, 0.0);
}
)";

} // namespace shaders
