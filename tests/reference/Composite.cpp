// Composite reference in float, operation for operation as the shader does
// it; the tag in 32-bit integers with truncating division.
#include "reference/Composite.h"

#include <algorithm>
#include <cmath>

namespace reference {

namespace {

std::array<float, 3> Texel(const MipLevel& level, int i, int j) {
    i = std::clamp(i, 0, level.width - 1);
    j = std::clamp(j, 0, level.height - 1);
    const float* p = &level.rgba[(static_cast<size_t>(j) * level.width + i) * 4];
    return {p[0], p[1], p[2]};
}

} // namespace

std::array<float, 3> SampleLevel(const MipLevel& level, float u, float v) {
    const float x = u * level.width - 0.5f;
    const float y = v * level.height - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float ax = x - fx;
    const float ay = y - fy;
    const int i = static_cast<int>(fx);
    const int j = static_cast<int>(fy);
    const auto t00 = Texel(level, i, j);
    const auto t10 = Texel(level, i + 1, j);
    const auto t01 = Texel(level, i, j + 1);
    const auto t11 = Texel(level, i + 1, j + 1);
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) {
        const float bottom = t00[c] * (1.0f - ax) + t10[c] * ax;
        const float top = t01[c] * (1.0f - ax) + t11[c] * ax;
        out[c] = bottom * (1.0f - ay) + top * ay;
    }
    return out;
}

std::array<float, 3> SampleLod(const MipChain& mips, float u, float v, float lod) {
    const int last = static_cast<int>(mips.size()) - 1;
    if (lod <= 0.0f)
        return SampleLevel(mips[0], u, v);
    if (lod >= static_cast<float>(last))
        return SampleLevel(mips[last], u, v);
    const int d1 = static_cast<int>(std::floor(lod));
    const float w = lod - std::floor(lod);
    const auto a = SampleLevel(mips[d1], u, v);
    const auto b = SampleLevel(mips[d1 + 1], u, v);
    return {a[0] * (1.0f - w) + b[0] * w, a[1] * (1.0f - w) + b[1] * w, a[2] * (1.0f - w) + b[2] * w};
}

bool CreditTagPixel(const CompositeUniforms& u, int x, int y, int* ink) {
    const int px = x - u.Org[0];
    const int py = u.Res[1] - 1 - (y - u.Org[1]);
    const int sc = std::max(1, std::min(u.Res[0], u.Res[1]) / 360);
    const int pad = std::max(2, sc * 2);
    const int tw = (14 * 6 - 1) * sc;
    const int th = 7 * sc;
    const int dx = px - (u.Res[0] - pad * 2 - tw);
    const int dy = py - (u.Res[1] - pad * 2 - th);
    if (!(dx >= -pad && dy >= -pad && dx < tw + pad && dy < th + pad))
        return false;
    *ink = 0;
    if (dx >= 0 && dy >= 0 && dx < tw && dy < th) {
        const int cw = 6 * sc;
        const int ci = dx / cw;
        const int gx = (dx - ci * cw) / sc;
        if (gx < 5) {
            const int b = (dy / sc) * 5 + gx;
            const std::int32_t w = b < 30 ? u.CRB[ci * 2] : u.CRB[ci * 2 + 1];
            *ink = (w >> (b < 30 ? b : b - 30)) & 1;
        }
    }
    return true;
}

std::array<float, 4> CompositePixel(const MipChain& mips, const CompositeUniforms& u, int x, int y,
                                    std::array<float, 2> uv) {
    std::array<float, 3> c = SampleLevel(mips[0], uv[0], uv[1]);
    const float l1 = std::log2(std::max(5.0f * u.Px, 1.0f));
    const float l2 = std::log2(std::max(13.0f * u.Px, 1.0f));
    std::array<float, 3> g{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) {
        const float th = static_cast<float>(i) * 1.0472f + 0.3f;
        const float ox = std::cos(th) * u.Texel[0] * 0.6f;
        const float oy = std::sin(th) * u.Texel[1] * 0.6f;
        const auto inner = SampleLod(mips, uv[0] + ox * 5.0f * u.Px, uv[1] + oy * 5.0f * u.Px, l1);
        const auto outer = SampleLod(mips, uv[0] + ox * 13.0f * u.Px, uv[1] + oy * 13.0f * u.Px, l2);
        for (int k = 0; k < 3; ++k)
            g[k] = g[k] + inner[k] * 0.55f + outer[k] * 0.45f;
    }
    for (int k = 0; k < 3; ++k) {
        c[k] = c[k] + g[k] / 6.0f * u.Glow * 1.4f;
        c[k] = 1.0f - std::exp(-c[k] * 1.15f);
    }
    float a = std::clamp(std::max(c[0], std::max(c[1], c[2])), 0.0f, 1.0f);
    if (u.Black > 0.5f)
        a = 1.0f;
    int ink = 0;
    if (u.Credit == 1 && CreditTagPixel(u, x, y, &ink)) {
        const float grey = 0.75f * static_cast<float>(ink);
        c = {grey, grey, grey};
        a = 1.0f;
    }
    return {c[0], c[1], c[2], a};
}

} // namespace reference
