// CPU reference of the composite fragment stage: the per-pixel formula of
// light, glow, tone map, coverage and credit tag. The mip levels are fed in
// as the GPU built them; the trilinear filter over them is emulated here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace reference {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<float> rgba; // bottom row first, as glGetTexImage returns it
};

using MipChain = std::vector<MipLevel>;

struct CompositeUniforms {
    std::array<float, 2> Texel{1.0f, 1.0f};
    float Glow = 0.0f;
    float Black = 0.0f;
    float Px = 1.0f;
    int Credit = 0;
    std::array<std::int32_t, 28> CRB{};
    std::array<int, 2> Res{1, 1};
    std::array<int, 2> Org{0, 0};
};

// GL_LINEAR on one level, edges clamped.
std::array<float, 3> SampleLevel(const MipLevel& level, float u, float v);

// textureLod with GL_LINEAR_MIPMAP_LINEAR and a GL_LINEAR magnification
// filter: lod <= 0 reads the base level, above the last level reads the last.
std::array<float, 3> SampleLod(const MipChain& mips, float u, float v, float lod);

// fragColor for the fragment at window pixel (x, y) whose interpolated
// texture coordinate is uv.
std::array<float, 4> CompositePixel(const MipChain& mips, const CompositeUniforms& u, int x, int y,
                                    std::array<float, 2> uv);

// The credit tag alone at window pixel (x, y): returns false off the plate,
// otherwise true with *ink 0 or 1.
bool CreditTagPixel(const CompositeUniforms& u, int x, int y, int* ink);

} // namespace reference
