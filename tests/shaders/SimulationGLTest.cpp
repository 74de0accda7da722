// The simulation pass on the GPU against the CPU reference, one fixture per
// path (copy, first spawn, respawn, update with its clamps, wraps and death
// band), the noise and lattice gradient, the rows a pass covers, determinism,
// and the state invariants over a few hundred steps of every look.
#include "Compare.h"
#include "SimulationCases.h"

#include "reference/Simulation.h"
#include "shaders/Prelude.h"
#include "shaders/Simulation.h"
#include "support/GlTest.h"
#include "support/GpuRig.h"
#include "support/SimRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using reference::ParticleState;
using reference::SimPath;
using reference::SimTrace;
using reference::SimUniforms;
using reference::StateTexel;
using shadertest::Bits;
using shadertest::FiniteStep;
using shadertest::FiniteTol;
using shadertest::Gentle;
using shadertest::NoisePoints;
using shadertest::Ulps;

// Serves as the direction argument for nextafter: stepping toward Inf or -Inf yields the very next
// float past a boundary, so the edge tests can tell an inclusive limit from an exclusive one.
constexpr float Inf = std::numeric_limits<float>::infinity();

// Positions and velocities may differ from the reference by a few ulps per
// operation: Mesa may fuse a multiply and an add, and its exp, sin and sqrt
// are not the C library's. An update runs about thirty dependent operations on
// values of order one; the differences seen stay below 2e-7, so 1e-6 absolute
// plus 2e-6 relative (for the few values above 1) leaves a margin of five,
// while a wrong constant anywhere in the step moves a result by 1e-5 or more.
constexpr float RelTol = 2e-6f;
constexpr float AbsTol = 1e-6f;

bool Near(float gpu, float cpu) {
    // The allowance grows with the reference value: 1e-6 at 0, 3e-6 at 1 and 9e-6 at the speed cap
    // of 4. A NaN on either side makes the comparison false, so it counts as a disagreement.
    return std::fabs(gpu - cpu) <= AbsTol + RelTol * std::fabs(cpu);
}

// Arguments follow the texel layout: position, age and life fill s0; velocity, seed and w fill s1.
// Tests pass a nonzero w where they want to see whether a step clears it (spawns) or carries it
// along (copies).
StateTexel Flake(float px, float py, float age, float life, float vx, float vy, float seed, float w = 0.0f) {
    StateTexel t;
    t.s0 = {px, py, age, life};
    t.s1 = {vx, vy, seed, w};
    return t;
}

std::string Describe(const StateTexel& t) {
    char text[256];
    // Nine significant digits are enough to identify a float uniquely, so two values that differ
    // by one ulp also print differently in a failure message.
    std::snprintf(text, sizeof text, "s0 (%.9g, %.9g, %.9g, %.9g) s1 (%.9g, %.9g, %.9g, %.9g)", t.s0[0],
                  t.s0[1], t.s0[2], t.s0[3], t.s1[0], t.s1[1], t.s1[2], t.s1[3]);
    return text;
}

// GPU and CPU agree on one texel: copies bit for bit; draws, seeds, lives and
// ages bit for bit; positions and velocities within the tolerance above.
::testing::AssertionResult Agree(const StateTexel& gpu, const StateTexel& cpu, SimPath path) {
    bool ok = true;
    // The path decides which rule applies, so callers must pass the one the reference took for
    // this texel. A copy is compared by bits because == would accept 0.0 for -0.0 and would reject
    // a correctly copied NaN.
    if (path == SimPath::Copy) {
        for (int k = 0; k < 4; ++k)
            ok = ok && Bits(gpu.s0[k]) == Bits(cpu.s0[k]) && Bits(gpu.s1[k]) == Bits(cpu.s1[k]);
    } else {
        // Age, life and seed must match exactly; the components that pass through exp, sin and
        // sqrt are left to the tolerance loop below. The GPU's w is held against +0 itself and not
        // against the reference, so a mistake shared by both sides still fails.
        ok = Bits(gpu.s0[2]) == Bits(cpu.s0[2]) && Bits(gpu.s0[3]) == Bits(cpu.s0[3]) &&
             Bits(gpu.s1[2]) == Bits(cpu.s1[2]) && Bits(gpu.s1[3]) == Bits(0.0f);
        for (int k = 0; k < 2; ++k)
            ok = ok && Near(gpu.s0[k], cpu.s0[k]) && Near(gpu.s1[k], cpu.s1[k]);
    }
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n  gpu " << Describe(gpu) << "\n  cpu " << Describe(cpu);
}

// The 1080 x 1920 portrait frame.
SimUniforms Portrait() {
    SimUniforms u = Gentle();
    u.Aspect = 1.0f;
    // YS is the half-height when the half-width is 1: 1920 / 1080 = 1.7778, which makes YD 0.7778.
    // Landscape has YS 1 and YD 0, so running a test on both frames shows whether the vertical
    // limits follow these uniforms.
    u.YS = 1920.0f / 1080.0f;
    u.YD = u.YS - 1.0f;
    return u;
}

// No flow, no wind, no gravity, no sway (seed 0 at Time 0): a flake at rest
// stays exactly where it is, so a fixture can sit on a boundary after the move.
SimUniforms Still(SimUniforms u) {
    // Drag and Dt keep their values, so a flake that starts with a velocity still slows down and
    // moves; only one at rest with seed 0 stays put. The argument is a copy, so the caller's
    // uniforms do not change.
    u.Turb = 0.0f;
    u.Wind = 0.0f;
    u.Grav = 0.0f;
    u.Time = 0.0f;
    return u;
}

// Owns the rig that runs the pass and feeds the same fixtures to the GPU and to the reference. The
// rig is set up after the base fixture and released before it, so its lifetime nests inside the
// base's. A failed Init skips the test body, but googletest still calls TearDown, so Release also
// runs after a failed Init.
class SimulationGpu : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        ASSERT_TRUE(rig.Init(&error)) << error;
    }
    void TearDown() override {
        rig.Release();
        GlTest::TearDown();
    }

    struct Fixture {
        // The id is more than a position: it decides whether the texel is active (id < Count) and
        // is an input to the random draws, so moving a fixture to another id changes what it
        // spawns as.
        int id;
        StateTexel texel;
    };

    // One pass over fixture texels (every other texel zero) on both sides;
    // checks each fixture texel and returns the GPU's and the CPU's results.
    void RunFixtures(const SimUniforms& u, const std::vector<Fixture>& fixtures,
                     std::vector<StateTexel>* gpuOut, std::vector<StateTexel>* cpuOut,
                     std::vector<SimTrace>* traces = nullptr) {
        ParticleState current;
        for (const Fixture& f : fixtures)
            current.Set(f.id, f.texel);
        // Both sides get the same zero target, because texels outside the rows a pass covers keep
        // the target's content and not the current state's.
        const ParticleState target;
        const ParticleState gpu = rig.Step(current, target, u);
        const ParticleState cpu = reference::SimulationStep(u, current, target);
        for (const Fixture& f : fixtures) {
            SimTrace trace;
            // SimulationStep does not hand out a trace, so the texel is simulated a second time
            // just to learn its path and intermediate values; the returned texel is ignored.
            reference::SimulateTexel(u, f.id, f.texel, &trace);
            EXPECT_TRUE(Agree(gpu.Get(f.id), cpu.Get(f.id), trace.path)) << "id " << f.id;
            // Results are appended in fixture order, so index i of each output belongs to
            // fixtures[i] only if the caller passes in empty vectors.
            gpuOut->push_back(gpu.Get(f.id));
            cpuOut->push_back(cpu.Get(f.id));
            if (traces)
                traces->push_back(trace);
        }
    }

    testsupport::SimRig rig;
};

// The real simulation functions with a test entry point: its main becomes
// simulationMain and a probe main writes the function values instead.
std::string Probe() {
    std::string source = shaders::SimulationFragmentSource;
    // The text "void main()" is 11 characters long and has to appear in the source exactly so. If
    // the shader's entry point were spelled otherwise, find would return npos and replace would
    // throw std::out_of_range.
    const size_t at = source.find("void main()");
    source.replace(at, 11, "void simulationMain()");
    // The probe main writes to the outputs o0 and o1 that the simulation source already declares.
    // Mode 0 returns the noise with its gradient plus the gradient of the cell's lower corner;
    // mode 1 returns the curl, which reads only x and y of the point.
    source += R"(
uniform sampler2D In;
uniform int Mode;
void main() {
    vec3 x = texelFetch(In, ivec2(gl_FragCoord.xy), 0).xyz;
    if (Mode == 0) {
        o0 = noised(x);
        o1 = vec4(grad(ivec3(floor(x))), 0.0);
    } else {
        o0 = vec4(curl(x.xy), 0.0, 0.0);
        o1 = vec4(0.0);
    }
}
)";
    return source;
}

// Evaluates one point per texel in a single row and returns one float array per target: component
// k of point i is at out[target][4 * i + k]. The point count is also the texture width, so it must
// stay within the driver's size limit; the largest call here uses 128 * 7 = 896.
std::vector<std::vector<float>> RunProbe(int mode, const std::vector<std::array<float, 3>>& points,
                                         const SimUniforms& u) {
    const int w = static_cast<int>(points.size());
    std::vector<float> in;
    for (const auto& p : points)
        in.insert(in.end(), {p[0], p[1], p[2], 0.0f});
    testsupport::GpuRun run;
    run.fragment = Probe();
    run.width = w;
    run.height = 1;
    run.targets = 2;
    run.inputs = {testsupport::GpuInput::Floats("In", w, 1, in)};
    run.uniforms.ints = {{"Mode", mode}};
    run.uniforms.floats = {{"FlowFreq", u.FlowFreq}, {"FlowT", u.FlowT}};
    std::vector<std::vector<float>> out;
    for (const auto& words : testsupport::RunFragmentTargets(run)) {
        std::vector<float> f;
        // The rig delivers raw 32-bit words; reinterpreting them keeps each float exact, which the
        // one-ulp and equality checks rely on.
        for (std::uint32_t word : words)
            f.push_back(testsupport::FromBits(word));
        out.push_back(f);
    }
    return out;
}

TEST_F(SimulationGpu, GradAtOriginAndMinusOne) {
    // Point 0 lies in cell (0, 0, 0), point 1 in cell (-1, 0, 0) and point 2 on the lattice
    // origin. The x of -0.75 matters: floor gives -1, while a plain truncation would give 0 and
    // pick the wrong corner.
    const auto out = RunProbe(0, {{0.25f, 0.5f, 0.75f}, {-0.75f, 0.5f, 0.75f}, {0.0f, 0.0f, 0.0f}}, Gentle());
    ASSERT_EQ(out.size(), 2u);
    // The form n / 511.5 - 1 maps 0..1023 onto -1..1, so these corners are about 0.9746, 0.7498
    // and -0.0635. They are written out as numbers so that the shader is also held to something
    // other than the reference.
    const float expected[3] = {1010.0f / 511.5f - 1.0f, 895.0f / 511.5f - 1.0f, 479.0f / 511.5f - 1.0f};
    const auto minusOne = reference::grad(-1, 0, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(Ulps(out[1][static_cast<size_t>(k)], expected[k]), 1) << k;
        EXPECT_LE(Ulps(out[1][4 + static_cast<size_t>(k)], minusOne[static_cast<size_t>(k)]), 1) << k;
        // At a lattice point the noise is 0 and its gradient the corner's.
        EXPECT_LE(Ulps(out[0][8 + 1 + static_cast<size_t>(k)], expected[k]), 1) << k;
    }
    EXPECT_EQ(out[0][8], 0.0f);
}

TEST_F(SimulationGpu, NoisedMatchesReferenceAndItsFiniteDifferences) {
    const auto centres = NoisePoints(128);
    // Per centre: the point, then +-step along x, y and z.
    std::vector<std::array<float, 3>> points;
    // Each centre contributes seven points in the order centre, +x, -x, +y, -y, +z, -z, and the
    // index arithmetic further down depends on that order.
    for (const auto& c : centres) {
        points.push_back(c);
        for (int k = 0; k < 3; ++k)
            for (float s : {FiniteStep, -FiniteStep}) {
                auto p = c;
                // The coordinates are multiples of 2^-21 no larger than 4 in size, so adding or
                // subtracting 2^-10 is exact. The two outer points are therefore exactly 2 *
                // FiniteStep apart, as the division below assumes.
                p[static_cast<size_t>(k)] += s;
                points.push_back(p);
            }
    }
    const auto out = RunProbe(0, points, Gentle());
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        const auto n = reference::noised(p[0], p[1], p[2]);
        for (size_t k = 0; k < 4; ++k)
            ASSERT_NEAR(out[0][4 * i + k], n[k], 2e-6f) << "component " << k << " at point " << i;
    }
    for (size_t c = 0; c < centres.size(); ++c) {
        const size_t base = 7 * c;
        for (size_t k = 0; k < 3; ++k) {
            // Compares the shader's gradient with differences of the shader's own values, which
            // would expose a derivative that is wrong in the same way on both sides. For the y
            // axis, k = 1, the samples are base + 3 and base + 4, and the analytic value is
            // component 2 of the centre.
            const float fd =
                (out[0][4 * (base + 1 + 2 * k)] - out[0][4 * (base + 2 + 2 * k)]) / (2.0f * FiniteStep);
            ASSERT_NEAR(out[0][4 * base + 1 + k], fd, FiniteTol) << "axis " << k << " centre " << c;
        }
    }
}

TEST_F(SimulationGpu, CurlMatchesReference) {
    SimUniforms u = Gentle();
    // Moves the flow time well away from Gentle's 0.3, so a curl that ignored FlowT would not
    // match. The x range of -2..2 reaches beyond the landscape wrap edge at about 1.83.
    u.FlowT = 12.75f;
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 64; ++i)
        points.push_back({reference::rnd(static_cast<std::uint32_t>(i), 5, 1) * 4.0f - 2.0f,
                          reference::rnd(static_cast<std::uint32_t>(i), 5, 2) * 2.4f - 1.2f, 0.0f});
    const auto out = RunProbe(1, points, u);
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto c = reference::curl(u, points[i][0], points[i][1]);
        EXPECT_NEAR(out[0][4 * i], c[0], 4e-6f) << i;
        EXPECT_NEAR(out[0][4 * i + 1], c[1], 4e-6f) << i;
    }
}

TEST_F(SimulationGpu, TexelsPastCountAreCopiedExactly) {
    SimUniforms u = Gentle();
    // Id 5 is the first inactive one, so it tests the limit itself. The other texels hold states
    // an active flake would never keep, such as a negative life, a position of 1e30 or a w of
    // -0.0, and any processing of them would show.
    u.Count = 5;
    const std::vector<Fixture> fixtures = {
        {5, Flake(0.5f, -0.25f, 1.0f, 6.0f, 0.01f, -0.2f, 0.375f, 42.0f)},
        {6, Flake(-0.0f, 1e30f, -3.0f, -7.5f, -1e-3f, 5.0f, 2.0f, -0.0f)},
        {511, Flake(3.0f, 2.0f, 9.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f)},
        // Dead by its age and never spawned by its life, yet past Count.
        {7, Flake(0.0f, 0.0f, 9.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f)},
        {8, Flake(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)},
    };
    std::vector<StateTexel> gpu, cpu;
    RunFixtures(u, fixtures, &gpu, &cpu);
    // RunFixtures only shows that the GPU and the reference agree; comparing with the input as
    // well rules out that both changed the texel in the same way.
    for (size_t i = 0; i < fixtures.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Bits(gpu[i].s0[k]), Bits(fixtures[i].texel.s0[k])) << "id " << fixtures[i].id;
            EXPECT_EQ(Bits(gpu[i].s1[k]), Bits(fixtures[i].texel.s1[k])) << "id " << fixtures[i].id;
        }
}

TEST_F(SimulationGpu, NeverSpawnedTexelsTakeTheFirstSpawn) {
    for (const SimUniforms& u : {Gentle(), Portrait()}) {
        SimUniforms v = u;
        v.Wind = 0.3f;
        v.Count = 4;
        // A life of 0, -0.0, -1 and -1e-30 all satisfy life <= 0 and so mean never spawned,
        // whatever the other components hold. Id 1 also carries an age above its life, which must
        // not turn it into a respawn.
        const std::vector<Fixture> fixtures = {
            {0, Flake(0, 0, 0, 0, 0, 0, 0, 0)},
            {1, Flake(5.0f, 5.0f, 3.0f, -1.0f, 2.0f, 2.0f, 0.7f, 9.0f)},
            {2, Flake(0.1f, 0.2f, 0.0f, -0.0f, 0.3f, 0.4f, 0.5f, 0.6f)},
            {3, Flake(0, 0, 0, -1e-30f, 0, 0, 0, 0)},
        };
        std::vector<StateTexel> gpu, cpu;
        std::vector<SimTrace> traces;
        RunFixtures(v, fixtures, &gpu, &cpu, &traces);
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const StateTexel& t = gpu[i];
            ASSERT_EQ(traces[i].path, SimPath::FirstSpawn);
            EXPECT_GE(t.s0[0], -1.05f * v.Aspect);
            EXPECT_LE(t.s0[0], 1.05f * v.Aspect);
            EXPECT_GE(t.s0[1], -v.YS);
            EXPECT_LE(t.s0[1], v.YS);
            // With Life at 8.64 the drawn lives run from 3.888 to 8.64.
            EXPECT_GE(t.s0[3], 0.45f * v.Life);
            EXPECT_LE(t.s0[3], v.Life);
            // Exact equality is fair because the age is one multiplication of a draw and the life.
            // As the draw is below 1, first spawns start spread over their lives instead of all at
            // age 0.
            EXPECT_EQ(t.s0[2], traces[i].r[3] * t.s0[3]) << "age = r3 * life";
            EXPECT_LE(t.s1[1], -0.05f);
            EXPECT_EQ(Bits(t.s1[3]), 0u);
            EXPECT_EQ(t.s1[2], reference::rnd(static_cast<std::uint32_t>(fixtures[i].id), v.Frame, 9));
        }
    }
}

TEST_F(SimulationGpu, DeadTexelsRespawnAboveTheTop) {
    for (const SimUniforms& base : {Gentle(), Portrait()}) {
        SimUniforms u = base;
        u.Count = 6;
        // A heavy look makes the terminal speed, not 0.05, set the spread.
        for (float grav : {0.36f, 3.0f}) {
            u.Grav = grav;
            u.Dt = 0.05f;
            // Death is age >= life, so the equal ages of ids 0, 2 and 5 test the limit and id 1
            // lies past it. Id 5 has a tiny but positive life and must still respawn, not take the
            // first spawn.
            const std::vector<Fixture> fixtures = {
                {0, Flake(0.2f, -1.2f, 5.0f, 5.0f, 0.0f, -0.1f, 0.25f)},
                {1, Flake(0.2f, 0.3f, 7.0f, 5.0f, 0.0f, -0.1f, 0.25f)},
                {2, Flake(-1.0f, 1.5f, 8.6399994f, 8.6399994f, 1.0f, 1.0f, 0.9f)},
                {5, Flake(0.0f, 0.0f, 1e-3f, 1e-3f, 0.0f, 0.0f, 0.0f, 3.0f)},
            };
            std::vector<StateTexel> gpu, cpu;
            std::vector<SimTrace> traces;
            RunFixtures(u, fixtures, &gpu, &cpu, &traces);
            for (size_t i = 0; i < fixtures.size(); ++i) {
                const StateTexel& t = gpu[i];
                ASSERT_EQ(traces[i].path, SimPath::Respawn);
                // The spawn strip above the top must be at least as deep as a flake falls in one
                // step, with some margin. At Dt 0.05 the speed term takes over from the fixed 0.05
                // once the fall speed exceeds 0.05 / (1.3 * 0.05), about 0.77.
                const float spread = std::max(0.05f, 1.3f * std::fabs(t.s1[1]) * u.Dt);
                EXPECT_GE(t.s0[1], reference::YP(u, 1.02f)) << "grav " << grav;
                EXPECT_LE(t.s0[1], reference::YP(u, 1.02f + spread) * (1 + RelTol)) << "grav " << grav;
                EXPECT_EQ(t.s0[2], 0.0f);
                EXPECT_LE(t.s1[1], -traces[i].term * (1 - RelTol));
                EXPECT_EQ(Bits(t.s1[3]), 0u);
            }
        }
    }
}

TEST_F(SimulationGpu, UpdateClampsAgeToHalfTheLife) {
    SimUniforms u = Gentle();
    u.Count = 4;
    const std::vector<Fixture> fixtures = {
        {0, Flake(0.1f, 0.2f, 4.0f, 6.0f, 0.0f, -0.1f, 0.3f)},     // above half: clamped
        {1, Flake(0.1f, 0.2f, 2.99f, 6.0f, 0.0f, -0.1f, 0.3f)},    // crosses half: clamped
        {2, Flake(0.1f, 0.2f, 1.0f, 6.0f, 0.0f, -0.1f, 0.3f)},     // well below: plus Dt
        {3, Flake(0.1f, -1.0799f, 5.9f, 6.0f, 0.0f, -1.0f, 0.3f)}, // leaves the band: dead
    };
    std::vector<StateTexel> gpu, cpu;
    RunFixtures(u, fixtures, &gpu, &cpu);
    EXPECT_EQ(gpu[0].s0[2], 3.0f);
    // 2.99 + 1/60 is about 3.007, which is over half of 6 and so becomes 3. The clamp keeps a
    // flake inside the band from dying of age.
    EXPECT_EQ(gpu[1].s0[2], 3.0f);
    EXPECT_EQ(gpu[2].s0[2], 1.0f + u.Dt);
    // The flake falls from -1.0799 to about -1.096, below the edge at -1.08. Its age is then set
    // to the whole life and not clamped to 3, which is what makes the next step respawn it.
    EXPECT_EQ(gpu[3].s0[2], 6.0f);
}

TEST_F(SimulationGpu, SpeedIsCappedAtFourKeepingDirection) {
    SimUniforms u = Still(Gentle());
    u.Count = 4;
    u.Dt = 1.0f / 240.0f;
    // Without forces the update only scales v by exp(-Drag Dt); start above 5
    // by that factor so the speed reaching the cap is 5.
    const float keep = std::exp(-u.Drag * u.Dt);
    const std::vector<Fixture> fixtures = {
        {0, Flake(0.0f, 0.0f, 0.0f, 6.0f, 3.0f / keep, -4.0f / keep, 0.0f)},
        {1, Flake(0.0f, 0.0f, 0.0f, 6.0f, -5.0f / keep, 0.0f, 0.0f)},
        {2, Flake(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, -3.9f, 0.0f)},        // under the cap: untouched by it
        {3, Flake(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 4.01f / keep, 0.0f)}, // just over it
    };
    std::vector<StateTexel> gpu, cpu;
    std::vector<SimTrace> traces;
    RunFixtures(u, fixtures, &gpu, &cpu, &traces);
    // The trace records the speed before the cap. The cap then scales (3, -4) by 4 / 5 to (2.4,
    // -3.2), keeping the direction.
    EXPECT_NEAR(traces[0].speed, 5.0f, 1e-5f);
    const float vx = gpu[0].s1[0], vy = gpu[0].s1[1];
    EXPECT_NEAR(std::hypot(vx, vy), 4.0f, 4e-6f);
    EXPECT_NEAR(vx, 2.4f, 4e-6f);
    EXPECT_NEAR(vy, -3.2f, 4e-6f);
    // The move uses the capped velocity: 2.4 / 240 = 0.01, where the uncapped 3 would give 0.0125.
    EXPECT_NEAR(gpu[0].s0[0], 2.4f * u.Dt, 1e-7f);
    EXPECT_NEAR(gpu[1].s1[0], -4.0f, 4e-6f);
    EXPECT_EQ(gpu[1].s1[1], 0.0f);
    EXPECT_NEAR(gpu[2].s1[1], -3.9f * keep, 4e-6f);
    EXPECT_NEAR(gpu[3].s1[1], 4.0f, 4e-6f);
}

// Gravity is positive in every look, but the shader takes any sign: negative
// gravity lifts the flake and gives no slant, at spawn and in updates alike.
TEST_F(SimulationGpu, NegativeGravityHasNoTerminalSpeed) {
    SimUniforms u = Gentle();
    u.Grav = -0.5f;
    u.Count = 3;
    std::vector<StateTexel> gpu, cpu;
    std::vector<SimTrace> traces;
    // The three texels take the three active paths in turn: update, first spawn and respawn. The
    // terminal speed must be 0 on each, yet spawned flakes still start out falling at 0.05 or
    // more.
    RunFixtures(u,
                {{0, Flake(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.3f)},
                 {1, Flake(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)},
                 {2, Flake(0.0f, 0.0f, 7.0f, 6.0f, 0.0f, 0.0f, 0.0f)}},
                &gpu, &cpu, &traces);
    for (const SimTrace& t : traces)
        EXPECT_EQ(t.term, 0.0f);
    EXPECT_GT(gpu[0].s1[1], 0.0f) << "rises";
    EXPECT_LE(gpu[1].s1[1], -0.05f);
    EXPECT_LE(gpu[2].s1[1], -0.05f);
}

TEST_F(SimulationGpu, SideWrapAtTheBandEdge) {
    for (const SimUniforms& base : {Gentle(), Portrait()}) {
        const SimUniforms u = [&] {
            SimUniforms s = Still(base);
            s.Count = 4;
            return s;
        }();
        const float mx = u.Aspect + 0.05f;
        const float past = std::nextafter(mx, Inf);
        // mx itself still belongs to the band; only the next float beyond it wraps. In portrait mx
        // is 1.05, so a flake just past it reappears just inside -1.05.
        const std::vector<Fixture> fixtures = {
            {0, Flake(mx, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {1, Flake(past, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {2, Flake(-mx, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {3, Flake(-past, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
        };
        std::vector<StateTexel> gpu, cpu;
        std::vector<SimTrace> traces;
        RunFixtures(u, fixtures, &gpu, &cpu, &traces);
        // The fixtures really sit on the edge after the move.
        for (size_t i = 0; i < fixtures.size(); ++i)
            ASSERT_EQ(traces[i].moved[0], fixtures[i].texel.s0[0]) << i;
        EXPECT_EQ(gpu[0].s0[0], mx);
        // Equality can be demanded because doubling mx is exact, and so is the difference of two
        // floats within a factor of two of each other.
        EXPECT_EQ(gpu[1].s0[0], past - 2.0f * mx);
        EXPECT_EQ(gpu[2].s0[0], -mx);
        EXPECT_EQ(gpu[3].s0[0], -past + 2.0f * mx);
        EXPECT_FALSE(traces[0].wrapped);
        EXPECT_TRUE(traces[1].wrapped);
    }
}

TEST_F(SimulationGpu, DeathBandEdges) {
    for (const SimUniforms& base : {Gentle(), Portrait()}) {
        SimUniforms u = Still(base);
        u.Count = 4;
        const float bottom = reference::YN(u, -1.08f);
        const float top = reference::YP(u, 1.4f);
        // Both edges belong to the band, and each is paired with the first float outside it. The
        // age of 1 stays below half of 6 after the step, so the half-life clamp cannot blur the
        // result: alive gives 1 + Dt, dead gives 6.
        const std::vector<Fixture> fixtures = {
            {0, Flake(0.0f, bottom, 1.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {1, Flake(0.0f, std::nextafter(bottom, -Inf), 1.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {2, Flake(0.0f, top, 1.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
            {3, Flake(0.0f, std::nextafter(top, Inf), 1.0f, 6.0f, 0.0f, 0.0f, 0.0f)},
        };
        std::vector<StateTexel> gpu, cpu;
        std::vector<SimTrace> traces;
        RunFixtures(u, fixtures, &gpu, &cpu, &traces);
        for (size_t i = 0; i < fixtures.size(); ++i)
            ASSERT_EQ(traces[i].moved[1], fixtures[i].texel.s0[1]) << i;
        const float alive = 1.0f + u.Dt;
        EXPECT_EQ(gpu[0].s0[2], alive) << "on the bottom edge";
        EXPECT_EQ(gpu[1].s0[2], 6.0f) << "below it";
        EXPECT_EQ(gpu[2].s0[2], alive) << "on the top edge";
        EXPECT_EQ(gpu[3].s0[2], 6.0f) << "above it";
    }
}

// With no flow and no wind, a flake at rest gains -g Dt of vertical speed in
// one update, so the fall factor can be read back: -vy / (Grav Dt).
TEST_F(SimulationGpu, FallFactorFollowsDepthStrength) {
    const float seeds[] = {0.0f, 0.1f, 0.2f, 0.45f, 0.6f, 0.75f, 0.9f, 0.99f};
    for (float depthK : {0.0f, 1.0f, 3.0f}) {
        SimUniforms u = Gentle();
        u.Turb = 0.0f;
        u.DepthK = depthK;
        u.Count = 8;
        std::vector<Fixture> fixtures;
        for (int i = 0; i < 8; ++i)
            fixtures.push_back({i, Flake(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, seeds[i])});
        std::vector<StateTexel> gpu, cpu;
        RunFixtures(u, fixtures, &gpu, &cpu);
        for (int i = 0; i < 8; ++i) {
            const float z = reference::depthOf(seeds[i]);
            // DepthK acts as a switch for the fall factor: at 0 every flake gets 0.8, while 1 and
            // 3 are both expected to give the same line in z.
            const float expected = depthK == 0.0f ? 0.8f : 0.35f + 0.9f * z;
            // Grav * Dt is 0.36 / 60 = 0.006, so a fall factor of 0.35 shows up as a vertical
            // velocity of -0.0021.
            const float fall = -gpu[static_cast<size_t>(i)].s1[1] / (u.Grav * u.Dt);
            EXPECT_NEAR(fall, expected, 1e-5f) << "DepthK " << depthK << " seed " << seeds[i];
        }
    }
}

TEST_F(SimulationGpu, SlantDriftsTowardPlusXWithoutWindOrFlow) {
    SimUniforms u = Gentle();
    u.Turb = 0.0f;
    u.Wind = 0.0f;
    u.Time = 0.0f;
    u.Count = 1;
    // Seed 0 at Time 0 puts the sway at sin(0) = 0: only the slant is left.
    std::vector<StateTexel> gpu, cpu;
    std::vector<SimTrace> traces;
    RunFixtures(u, {{0, Flake(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f)}}, &gpu, &cpu, &traces);
    // 0.35 is the fall factor at seed 0, so the terminal speed is 0.126 / 1.865 = 0.0676. The
    // target drift is 0.28 of that, 0.0189, and one step of drag covers about 3.06 percent of the
    // way, giving a velocity near 0.00058.
    const float term = u.Grav * 0.35f / u.Drag;
    EXPECT_NEAR(traces[0].target[0], 0.28f * term, 1e-7f);
    EXPECT_NEAR(gpu[0].s1[0], 0.28f * term * (1.0f - std::exp(-u.Drag * u.Dt)), 1e-7f);
    EXPECT_GT(gpu[0].s0[0], 0.0f);
}

TEST_F(SimulationGpu, UpdatesAgreeWithReferenceInBulk) {
    // A freshly spawned crowd, then one update with strong flow so that the
    // noise carries real weight in every velocity.
    SimUniforms u = Gentle();
    u.Count = 2048;
    u.Frame = 1;
    u.Dt = 1.0f / 240.0f;
    // An all-zero current state sends every active id through the first spawn. Taking the crowd
    // from the reference gives both sides the same input, so spawn differences cannot leak into
    // the update comparison.
    const ParticleState spawned = reference::SimulationStep(u, ParticleState(), ParticleState());
    for (float turb : {0.064f, 1.5f}) {
        u.Frame = 2;
        u.Dt = 1.0f / 60.0f;
        u.Turb = turb;
        u.Wind = 0.2f;
        u.Time = 40.0f;
        u.FlowT = 3.5f;
        const ParticleState gpu = rig.Step(spawned, ParticleState(), u);
        const ParticleState cpu = reference::SimulationStep(u, spawned, ParticleState());
        int failures = 0;
        // Stops after five disagreements, so a broken shader does not print thousands of texels.
        for (int id = 0; id < u.Count && failures < 5; ++id) {
            SimTrace trace;
            reference::SimulateTexel(u, id, spawned.Get(id), &trace);
            const auto result = Agree(gpu.Get(id), cpu.Get(id), trace.path);
            if (!result)
                ++failures;
            EXPECT_TRUE(result) << "id " << id << " Turb " << turb;
        }
    }
}

TEST_F(SimulationGpu, SameInputsSameTargetsOtherFrameOtherSpawns) {
    SimUniforms u = Gentle();
    u.Count = 1024;
    ParticleState current = reference::SimulationStep(u, ParticleState(), ParticleState());
    // Every fourth flake dead, so the pass both spawns and updates.
    for (int id = 0; id < u.Count; id += 4) {
        StateTexel t = current.Get(id);
        // Setting the age equal to the life marks the flake dead. Of the 1024 flakes, 256 respawn
        // and 768 update.
        t.s0[2] = t.s0[3];
        current.Set(id, t);
    }
    u.Frame = 8;
    const ParticleState a = rig.Step(current, ParticleState(), u);
    const ParticleState b = rig.Step(current, ParticleState(), u);
    // Compares the raw bytes of whole planes: two runs on the same inputs must match in every bit,
    // not just within the tolerance.
    EXPECT_EQ(std::memcmp(a.s0.data(), b.s0.data(), a.s0.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a.s1.data(), b.s1.data(), a.s1.size() * sizeof(float)), 0);
    u.Frame = 9;
    const ParticleState c = rig.Step(current, ParticleState(), u);
    int differentSpawns = 0, sameUpdates = 0;
    for (int id = 0; id < u.Count; ++id) {
        const StateTexel x = a.Get(id), y = c.Get(id);
        if (id % 4 == 0)
            differentSpawns += x.s1[2] != y.s1[2] && x.s0[0] != y.s0[0] && x.s0[3] != y.s0[3];
        else
            sameUpdates += std::memcmp(&x, &y, sizeof x) == 0;
    }
    // Frame selects the draws only: updates do not use them.
    EXPECT_EQ(sameUpdates, u.Count - u.Count / 4);
    // A draw may repeat by chance, so up to three of the 256 respawns may share a seed, x or life
    // between the two frames. Updates get no such allowance.
    EXPECT_GT(differentSpawns, u.Count / 4 - 4);
}

TEST_F(SimulationGpu, PassCoversOnlyTheRowsCountNeeds) {
    struct Case {
        int count;
        int rows;
    };
    // A row holds 512 texels, so 512 flakes fit in one row and the 513th needs a second. The last
    // case fills the whole 512 x 512 state.
    const Case cases[] = {{1, 1}, {512, 1}, {513, 2}, {262144, 512}};
    ParticleState sentinel;
    // 7 and -3 are values the pass cannot write here: spawns stay within 1.05 of the aspect and
    // set w to 0, and copies of the zero state give 0. Finding them afterwards proves a texel was
    // not drawn.
    for (float& f : sentinel.s0)
        f = 7.0f;
    for (float& f : sentinel.s1)
        f = -3.0f;
    for (const Case c : cases) {
        SimUniforms u = Gentle();
        u.Count = c.count;
        ASSERT_EQ(reference::SimulationRows(c.count), c.rows);
        // All-zero current: every active flake spawns, every other processed
        // texel copies zeros; rows beyond the viewport keep the sentinel.
        const ParticleState gpu = rig.Step(ParticleState(), sentinel, u);
        const ParticleState cpu = reference::SimulationStep(u, ParticleState(), sentinel);
        int failures = 0;
        for (int id = 0; id < reference::StateCapacity && failures < 5; ++id) {
            const StateTexel g = gpu.Get(id);
            const bool processed = id < c.rows * reference::StateSize;
            const SimPath path = id < c.count ? SimPath::FirstSpawn : SimPath::Copy;
            const auto result = Agree(g, cpu.Get(id), path);
            bool ok = static_cast<bool>(result);
            // There are three zones: untouched rows hold the sentinel, processed texels past Count
            // hold the copied zeros, and active ones have a positive life. With Count 513, ids 513
            // to 1023 are in the middle zone.
            if (!processed)
                ok = ok && g.s0[0] == 7.0f && g.s1[3] == -3.0f;
            else if (id >= c.count)
                ok = ok && g.s0[3] == 0.0f;
            else
                ok = ok && g.s0[3] > 0.0f;
            if (!ok)
                ++failures;
            EXPECT_TRUE(ok) << "Count " << c.count << " id " << id << result.message();
        }
    }
}

// ---- Invariants over many steps ------------------------------------------

struct Look {
    // One look's settings for RunLook. Those up to depthK go into the uniforms unchanged;
    // flowSpeed, gustWind and gustDepth instead drive FlowT and Wind anew at each step.
    const char* name;
    int count;
    float flowFreq, turb, drag, grav, depthK;
    float flowSpeed, gustWind, gustDepth;
};

// The worked values at 1920 x 1080 with every parameter at its middle.
const Look Looks[] = {
    {"Gentle Dora", 4184, 0.94f, 0.064f, 1.865f, 0.36f, 1.0f, 0.25f, 0.0f, 0.0f},
    {"Heavy Dora", 16065, 0.94f, 0.05184f, 1.865f, 0.48f, 0.75f, 0.30f, 0.08f, 0.30f},
    {"Blizzard", 18676, 1.135f, 0.1f, 1.55f, 0.96f, 0.6f, 0.50f, 0.90f, 0.50f},
    {"Bokeh Flakes", 2303, 0.775f, 0.036f, 1.865f, 0.24f, 1.7f, 0.20f, 0.0f, 0.0f},
    {"Sparkle Dora", 5437, 0.94f, 0.05184f, 1.865f, 0.3f, 1.0f, 0.22f, 0.0f, 0.0f},
};

struct Counts {
    // Each active flake adds to exactly one of firstSpawns, respawns and updates per step. Deaths
    // and wraps are events within updates and must stay out of that sum.
    int firstSpawns = 0;
    int respawns = 0;
    int updates = 0;
    int deaths = 0;
    int wraps = 0;
};

// Checks every texel of one step (prev -> next) against the invariants; texels
// past Count must be unchanged. Returns the number of violations reported.
int CheckStep(const SimUniforms& u, const ParticleState& prev, const ParticleState& next, Counts* counts,
              const std::string& where) {
    int violations = 0;
    auto fail = [&](int id, const char* what, const StateTexel& p, const StateTexel& n) {
        // Each violation counts toward the result, but only the first five of a step are printed.
        if (violations++ < 5)
            ADD_FAILURE() << where << " id " << id << ": " << what << "\n  before " << Describe(p)
                          << "\n  after  " << Describe(n);
    };
    const float mx = u.Aspect + 0.05f;
    const float eps = 1e-5f;
    // Covers whole rows, including the inactive tail of the last one. Gentle Dora's 4184 flakes
    // need 9 rows, so 4608 ids are visited and 424 of them must be unchanged.
    const int ids = reference::SimulationRows(u.Count) * reference::StateSize;
    for (int id = 0; id < ids; ++id) {
        const StateTexel p = prev.Get(id), n = next.Get(id);
        if (id >= u.Count) {
            if (std::memcmp(&p, &n, sizeof p) != 0)
                fail(id, "inactive texel changed", p, n);
            continue;
        }
        const float x = n.s0[0], y = n.s0[1], age = n.s0[2], life = n.s0[3];
        const float vx = n.s1[0], vy = n.s1[1], seed = n.s1[2];
        if (Bits(n.s1[3]) != 0u)
            fail(id, "w not 0", p, n);
        // The range checks are written as a negated condition so that a NaN, for which every
        // comparison is false, is reported too.
        if (!(life >= 0.45f * u.Life && life <= u.Life))
            fail(id, "life out of range", p, n);
        if (!(age >= 0.0f))
            fail(id, "negative age", p, n);
        if (!(seed >= 0.0f && seed < 1.0f && seed * 16777216.0f == std::floor(seed * 16777216.0f)))
            fail(id, "seed not a 24-bit fraction", p, n);
        // The path is derived from the previous state. The life test must come first: an all-zero
        // texel also satisfies age >= life and would otherwise count as a respawn.
        const bool first = p.s0[3] <= 0.0f;
        const bool spawned = first || p.s0[2] >= p.s0[3];
        if (spawned) {
            ++(first ? counts->firstSpawns : counts->respawns);
            if (!(std::fabs(x) <= 1.05f * u.Aspect * (1 + eps)))
                fail(id, "spawn outside 1.05 of the width", p, n);
            if (!(vy <= -0.05f))
                fail(id, "spawned without falling", p, n);
            if (first) {
                if (!(y >= -u.YS * (1 + eps) && y <= u.YS * (1 + eps) && age < life))
                    fail(id, "first spawn outside the view or dead", p, n);
            } else {
                const float spread = std::max(0.05f, 1.3f * -vy * u.Dt);
                if (!(age == 0.0f && y >= reference::YP(u, 1.02f) &&
                      y <= reference::YP(u, 1.02f + spread) + eps))
                    fail(id, "respawn not just above the top", p, n);
            }
            continue;
        }
        ++counts->updates;
        if (Bits(life) != Bits(p.s0[3]) || Bits(seed) != Bits(p.s1[2]))
            fail(id, "life or seed changed without a spawn", p, n);
        if (!(std::hypot(vx, vy) <= 4.0f * (1 + eps)))
            fail(id, "faster than 4", p, n);
        if (!(std::fabs(x) <= mx * (1 + eps)))
            fail(id, "outside the wrap band", p, n);
        // A capped speed of 4 over the longest step of 0.05 moves a flake by 0.2 at most, while a
        // wrap shifts it by 2 * mx, at least 2.1. A jump above 1 can therefore only be a wrap.
        counts->wraps += std::fabs(x - p.s0[0]) > 1.0f;
        const bool inBand = y >= reference::YN(u, -1.08f) && y <= reference::YP(u, 1.4f);
        if (inBand && !(age <= life * 0.5f))
            fail(id, "alive with age past half the life", p, n);
        // A flake outside the band must have its age exactly equal to its life, because that is
        // the mark that sends it to a respawn in the next step.
        if (!inBand && age != life)
            fail(id, "left the band but not dead", p, n);
        counts->deaths += !inBand;
    }
    return violations;
}

void RunLook(testsupport::SimRig& rig, const Look& look, bool portrait, int steps) {
    SimUniforms u;
    u.Count = look.count;
    u.FlowFreq = look.flowFreq;
    u.Turb = look.turb;
    u.Drag = look.drag;
    u.Grav = look.grav;
    u.DepthK = look.depthK;
    u.Life = 8.6399994f;
    u.Aspect = portrait ? 1.0f : 1920.0f / 1080.0f;
    u.YS = portrait ? 1920.0f / 1080.0f : 1.0f;
    u.YD = u.YS - 1.0f;
    u.FlowT = 0.0f;
    u.Time = 0.0f;
    float gustClock = 0.0f;

    // Both state textures are cleared: one is the first input, whose zero lives trigger the first
    // spawn, and the other is the first target. It also matches prev, which starts out all zero.
    rig.Upload(0, ParticleState());
    rig.Upload(1, ParticleState());
    rig.SetCurrent(0);
    ParticleState prev;
    Counts counts;
    const int rows = reference::SimulationRows(u.Count);
    for (int step = 1; step <= steps; ++step) {
        // Long steps (the 0.05 s cap) after the first short one, so flakes
        // cross the picture and respawn within the run.
        const float dt = step == 1 ? 1.0f / 240.0f : 0.05f;
        u.Frame = static_cast<std::uint32_t>(step);
        u.Dt = dt;
        // For Gentle Dora the rate is 0.25 * 0.25 * 0.9 + 0.02 = 0.07625 per second, so a 0.05
        // step advances FlowT by about 0.0038. The 0.02 keeps the flow changing even at flowSpeed
        // 0.
        u.FlowT += (look.flowSpeed * look.flowSpeed * 0.9f + 0.02f) * dt;
        u.Time += dt;
        gustClock += dt;
        const float g = 0.6f * std::sin(0.37f * gustClock) + 0.4f * std::sin(gustClock * 0.91f + 1.3f);
        // The weights 0.6 and 0.4 keep g within -1..1, so Blizzard's wind stays between 0.45 and
        // 1.35. A gustWind of 0 gives no wind at all.
        u.Wind = (g * look.gustDepth + 1.0f) * look.gustWind;
        rig.Pass(u);
        // After a pass, Current names the texture just written, so the read has to follow Pass.
        // Only the rows in use are fetched.
        ParticleState next = rig.Read(rig.Current(), rows);
        const std::string where =
            std::string(look.name) + (portrait ? " portrait" : "") + " step " + std::to_string(step);
        // Stops the run at the first bad step, since every later step would build on the damaged
        // state.
        ASSERT_EQ(CheckStep(u, prev, next, &counts, where), 0);
        prev = std::move(next);
    }
    // Each flake takes the first spawn exactly once, in step 1, because its life stays positive
    // from then on.
    EXPECT_EQ(counts.firstSpawns, look.count) << look.name;
    EXPECT_GT(counts.respawns, 0) << look.name;
    EXPECT_GT(counts.deaths, 0) << look.name;
    EXPECT_EQ(counts.firstSpawns + counts.respawns + counts.updates, look.count * steps) << look.name;
    EXPECT_GT(counts.updates, counts.respawns) << look.name;
}

class SimulationLooks : public SimulationGpu, public ::testing::WithParamInterface<int> {};

TEST_P(SimulationLooks, KeepTheInvariantsOverManySteps) {
    RunLook(rig, Looks[GetParam()], false, 200);
}

// Range excludes its end, so this gives 0 to 4, one test per row of Looks. A row added there is
// not tested until the 5 is raised too.
INSTANTIATE_TEST_SUITE_P(EveryLook, SimulationLooks, ::testing::Range(0, 5));

TEST_F(SimulationGpu, BlizzardInPortraitKeepsTheInvariants) {
    // Index 2 is Blizzard by its place in Looks; reordering the table would silently run another
    // look here.
    RunLook(rig, Looks[2], true, 200);
}

} // namespace
