// The shared prelude and the quad vertex stage as constant texts, and the
// marker injection. The prelude's length is part of its contract (tests pin
// it), so edit its whitespace with care. No GL.
#include "shaders/Prelude.h"

#include <cstring>

namespace shaders {

const char PreludeMarker[] = "//COMMON";

// pcg is pcg3d folded to one word; rnd keeps its low 24 bits so the fraction
// is exact in a float and never reaches 1.
const char ShaderPrelude[] = R"(
uniform float YS;
uniform float YD;
uniform float DepthK;
#define YP(x) ((x) + YD)
#define YN(x) ((x) - YD)
#define YM(x) ((x) * YS)
#define YDIV(x) ((x) / YS)
uint pcg(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
    v ^= v >> 16;
    v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
    return v.x ^ v.y ^ v.z;
}
float rnd(uvec3 v) { return float(pcg(v) & 0xFFFFFFu) / 16777216.0; }
// depth layer 0 = far .. 1 = near (most flakes far): drives parallax speed, size and brightness
float depthOf(float seed) { float u = fract(seed * 4.37); return u * u; }
float fallK(float z) { return mix(0.8, 0.35 + 0.9 * z, min(DepthK, 1.0)); }
)";

// Fed by the screen quad: positions carry z = 0 and w defaults to 1.
const char QuadVertexSource[] = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main() {
    uv = vUV;
    gl_Position = vPosition;
}
)";

std::string InjectPrelude(const std::string& source) {
    std::string out = source;
    const std::size_t at = out.find(PreludeMarker);
    if (at != std::string::npos)
        out.replace(at, std::strlen(PreludeMarker), ShaderPrelude);
    return out;
}

} // namespace shaders
