// Simulation reference: each expression is the shader's, evaluated in the same
// order in float, so only the GPU's fused multiply-adds and its exp, sin and
// sqrt can part the two. Keep in step with shaders/Simulation.cpp.
#include "reference/Simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace reference {

namespace {

using Vec3 = std::array<float, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 Add(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 Scale(float s, const Vec3& a) {
    return {s * a[0], s * a[1], s * a[2]};
}
Vec3 Mul(const Vec3& a, const Vec3& b) {
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}
float Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// GLSL leaves out-of-range float-to-int conversion undefined; saturate here so
// the reference itself stays defined. Real inputs are nowhere near the limits.
std::int32_t FloorToInt(float f) {
    if (!(f > -2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    if (f >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

// Lattice corner offsets in the shader's order a..h.
constexpr int Corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

} // namespace

StateTexel ParticleState::Get(int id) const {
    StateTexel t;
    const std::size_t at = static_cast<size_t>(id) * 4;
    std::copy_n(s0.begin() + static_cast<std::ptrdiff_t>(at), 4, t.s0.begin());
    std::copy_n(s1.begin() + static_cast<std::ptrdiff_t>(at), 4, t.s1.begin());
    return t;
}

void ParticleState::Set(int id, const StateTexel& texel) {
    const std::size_t at = static_cast<size_t>(id) * 4;
    std::copy_n(texel.s0.begin(), 4, s0.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy_n(texel.s1.begin(), 4, s1.begin() + static_cast<std::ptrdiff_t>(at));
}

std::array<float, 3> grad(std::int32_t x, std::int32_t y, std::int32_t z) {
    const std::uint32_t h = pcg(static_cast<std::uint32_t>(x) + 7u, static_cast<std::uint32_t>(y) + 131u,
                                static_cast<std::uint32_t>(z) + 977u);
    return {static_cast<float>(h & 1023u) / 511.5f - 1.0f,
            static_cast<float>((h >> 10) & 1023u) / 511.5f - 1.0f,
            static_cast<float>((h >> 20) & 1023u) / 511.5f - 1.0f};
}

std::array<float, 4> noised(float x, float y, float z) {
    const Vec3 f = {std::floor(x), std::floor(y), std::floor(z)};
    const std::int32_t i[3] = {FloorToInt(f[0]), FloorToInt(f[1]), FloorToInt(f[2])};
    const Vec3 w = {x - f[0], y - f[1], z - f[2]};
    Vec3 u, du;
    for (int k = 0; k < 3; ++k) {
        u[k] = w[k] * w[k] * w[k] * (w[k] * (w[k] * 6.0f - 15.0f) + 10.0f);
        du[k] = 30.0f * w[k] * w[k] * (w[k] * (w[k] - 2.0f) + 1.0f);
    }

    Vec3 g[8];
    float v[8];
    for (int c = 0; c < 8; ++c) {
        // int addition in the shader; wraps there, so add as unsigned here.
        auto at = [&](int k) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(i[k]) +
                                             static_cast<std::uint32_t>(Corner[c][k]));
        };
        g[c] = grad(at(0), at(1), at(2));
        const Vec3 offset = {static_cast<float>(Corner[c][0]), static_cast<float>(Corner[c][1]),
                             static_cast<float>(Corner[c][2])};
        v[c] = Dot(g[c], Sub(w, offset));
    }
    const float va = v[0], vb = v[1], vc = v[2], vd = v[3], ve = v[4], vf = v[5], vg = v[6], vh = v[7];
    const Vec3 &ga = g[0], &gb = g[1], &gc = g[2], &gd = g[3], &ge = g[4], &gf = g[5], &gg = g[6], &gh = g[7];

    const float kxy = va - vb - vc + vd;
    const float kyz = va - vc - ve + vg;
    const float kzx = va - vb - ve + vf;
    const float kxyz = -va + vb + vc - vd + ve - vf - vg + vh;
    const Vec3 gxy = Add(Sub(Sub(ga, gb), gc), gd);
    const Vec3 gyz = Add(Sub(Sub(ga, gc), ge), gg);
    const Vec3 gzx = Add(Sub(Sub(ga, gb), ge), gf);
    const Vec3 gxyz = Add(Sub(Sub(Add(Sub(Add(Add(Scale(-1.0f, ga), gb), gc), gd), ge), gf), gg), gh);

    const float n = va + u[0] * (vb - va) + u[1] * (vc - va) + u[2] * (ve - va) + u[0] * u[1] * kxy +
                    u[1] * u[2] * kyz + u[2] * u[0] * kzx + u[0] * u[1] * u[2] * kxyz;
    Vec3 d = ga;
    d = Add(d, Scale(u[0], Sub(gb, ga)));
    d = Add(d, Scale(u[1], Sub(gc, ga)));
    d = Add(d, Scale(u[2], Sub(ge, ga)));
    d = Add(d, Scale(u[0] * u[1], gxy));
    d = Add(d, Scale(u[1] * u[2], gyz));
    d = Add(d, Scale(u[2] * u[0], gzx));
    d = Add(d, Scale(u[0] * u[1] * u[2], gxyz));
    const Vec3 dndu = {(vb - va) + u[1] * kxy + u[2] * kzx + u[1] * u[2] * kxyz,
                       (vc - va) + u[2] * kyz + u[0] * kxy + u[2] * u[0] * kxyz,
                       (ve - va) + u[0] * kzx + u[1] * kyz + u[0] * u[1] * kxyz};
    d = Add(d, Mul(du, dndu));
    return {n, d[0], d[1], d[2]};
}

std::array<float, 2> curl(const SimUniforms& u, float px, float py) {
    const auto a = noised(px * u.FlowFreq, py * u.FlowFreq, u.FlowT);
    const auto b =
        noised(px * u.FlowFreq * 2.13f + 17.3f, py * u.FlowFreq * 2.13f + 17.3f, u.FlowT * 1.37f + 4.1f);
    const float gx = a[1] + 0.5f * b[1];
    const float gy = a[2] + 0.5f * b[2];
    return {gy, -gx};
}

int SimulationRows(int count) {
    return std::clamp((count + StateSize - 1) / StateSize, 0, StateSize);
}

StateTexel SimulateTexel(const SimUniforms& u, int id, const StateTexel& in, SimTrace* trace) {
    SimTrace t;
    if (id >= u.Count) {
        if (trace)
            *trace = t;
        return in;
    }
    float px = in.s0[0], py = in.s0[1];
    float age = in.s0[2];
    float life = in.s0[3];
    float vx = in.s1[0], vy = in.s1[1];
    float seed = in.s1[2];
    const float A = u.Aspect;

    const auto uid = static_cast<std::uint32_t>(id);
    for (std::uint32_t k = 0; k < 5; ++k)
        t.r[k] = rnd(uid, u.Frame, k + 1);
    const float r0 = t.r[0], r1 = t.r[1], r2 = t.r[2], r3 = t.r[3], r4 = t.r[4];

    const bool first = life <= 0.0f;
    StateTexel out;
    if (first || age >= life) {
        t.path = first ? SimPath::FirstSpawn : SimPath::Respawn;
        seed = rnd(uid, u.Frame, 9);
        life = u.Life * (0.45f + 0.55f * r3);
        age = 0.0f;
        const float z = depthOf(seed);
        const float g = std::max(u.Grav, 0.0f) * fallK(z, u.DepthK);
        const float term = g / u.Drag;
        px = (r0 * 2.0f - 1.0f) * A * 1.05f;
        py = YP(u, 1.03f + r1 * 0.05f);
        vx = (r2 - 0.5f) * 0.04f + 0.28f * term + u.Wind * (0.4f + 0.6f * z);
        vy = -0.05f - 0.1f * r4;
        if (first) {
            py = YM(u, r1 * 2.0f - 1.0f);
            age = r3 * life;
        }
        vy = std::min(vy, -term);
        if (!first)
            py = YP(u, 1.02f + r1 * std::max(0.05f, -vy * u.Dt * 1.3f));
        t.z = z;
        t.g = g;
        t.term = term;
    } else {
        t.path = SimPath::Update;
        const float z = depthOf(seed);
        t.flow = curl(u, px, py);
        float wx = t.flow[0] * u.Turb;
        const float wy = t.flow[1] * u.Turb;
        const float g = u.Grav * fallK(z, u.DepthK);
        const float term = std::max(g, 0.0f) / u.Drag;
        wx = wx + 0.28f * term + u.Wind * (0.4f + 0.6f * z) +
             0.07f * (0.4f + z) * std::sin(u.Time * (0.5f + 0.7f * fract(seed * 2.9f)) + seed * 37.0f) /
                 (1.0f + term);
        t.target = {wx, wy};
        const float k = 1.0f - std::exp(-u.Drag * u.Dt);
        vx = vx + (wx - vx) * k;
        vy = vy + (wy - vy) * k;
        vy = vy - g * u.Dt;
        const float sp = std::sqrt(vx * vx + vy * vy);
        t.speed = sp;
        if (sp > 4.0f) {
            const float s = 4.0f / sp;
            vx = vx * s;
            vy = vy * s;
        }
        px = px + vx * u.Dt;
        py = py + vy * u.Dt;
        t.moved = {px, py};
        age = std::min(age + u.Dt, life * 0.5f);
        const float mx = A + 0.05f;
        if (px > mx) {
            px = px - 2.0f * mx;
            t.wrapped = true;
        } else if (px < -mx) {
            px = px + 2.0f * mx;
            t.wrapped = true;
        }
        if (py < YN(u, -1.08f) || py > YP(u, 1.4f)) {
            age = life;
            t.died = true;
        }
        t.z = z;
        t.g = g;
        t.term = term;
    }
    out.s0 = {px, py, age, life};
    out.s1 = {vx, vy, seed, 0.0f};
    if (trace)
        *trace = t;
    return out;
}

ParticleState SimulationStep(const SimUniforms& u, const ParticleState& current,
                             const ParticleState& target) {
    ParticleState out = target;
    const int ids = SimulationRows(u.Count) * StateSize;
    for (int id = 0; id < ids; ++id)
        out.Set(id, SimulateTexel(u, id, current.Get(id)));
    return out;
}

} // namespace reference
