// CPU reference of one simulation step, texel for texel, in 32-bit floats with
// the shader's order of operations: passthrough, the step's draws, first spawn,
// respawn, update, the two-octave curl flow, gradient noise with analytic
// derivatives and the hashed lattice gradient. The oracle for the GPU pass. No GL.
#pragma once

#include "engine/FrameSettings.h"
#include "reference/Prelude.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

// Side of the square state textures; flake id lives at (id % 512, id / 512).
constexpr int StateSize = engine::StateSize;
constexpr int StateCapacity = StateSize * StateSize;

// Every uniform of the simulation program, the prelude's included.
struct SimUniforms : PreludeUniforms {
    int Count = 1;
    std::uint32_t Frame = 1;
    float Dt = 1.0f / 60.0f;
    float FlowT = 0.0f;
    float FlowFreq = 0.94f;
    float Turb = 0.064f;
    float Drag = 1.865f;
    float Grav = 0.36f;
    float Aspect = 1.7777778f;
    float Life = 8.6399994f;
    float Time = 0.0f;
    float Wind = 0.0f;
};

// One flake slot: state 0 (x, y, age, life) and state 1 (vx, vy, seed, w).
struct StateTexel {
    std::array<float, 4> s0{};
    std::array<float, 4> s1{};
};

// One ParticleState copy as two RGBA32F images, row 0 (ids 0..511) first,
// the layout glTexImage2D takes. All zero on construction: never spawned.
struct ParticleState {
    std::vector<float> s0 = std::vector<float>(static_cast<std::size_t>(StateCapacity) * 4, 0.0f);
    std::vector<float> s1 = std::vector<float>(static_cast<std::size_t>(StateCapacity) * 4, 0.0f);

    StateTexel Get(int id) const;
    void Set(int id, const StateTexel& texel);
};

enum class SimPath { Copy, FirstSpawn, Respawn, Update };

// What one texel's step did, for tests that aim a fixture at one rule.
struct SimTrace {
    SimPath path = SimPath::Copy;
    std::array<float, 5> r{};      // r0..r4
    float z = 0.0f;                // depth layer of the (new) seed
    float g = 0.0f;                // gravity times fall factor
    float term = 0.0f;             // terminal fall speed
    std::array<float, 2> flow{};   // curl(p) before Turb (update only)
    std::array<float, 2> target{}; // the target velocity `wind` (update only)
    float speed = 0.0f;            // |v| before the cap (update only)
    std::array<float, 2> moved{};  // p after the move, before the wrap (update only)
    bool wrapped = false;
    bool died = false;
};

// Rows a pass covers: ceil(Count / 512), within [0, 512].
int SimulationRows(int count);

StateTexel SimulateTexel(const SimUniforms& u, int id, const StateTexel& in, SimTrace* trace = nullptr);

// One pass from current into a copy of target: the rows that Count covers are
// computed, every other row keeps target's texels (the pass does not touch them).
ParticleState SimulationStep(const SimUniforms& u, const ParticleState& current, const ParticleState& target);

// The shader's helper functions.
std::array<float, 3> grad(std::int32_t x, std::int32_t y, std::int32_t z);
// (n, dn/dx, dn/dy, dn/dz).
std::array<float, 4> noised(float x, float y, float z);
std::array<float, 2> curl(const SimUniforms& u, float px, float py);

} // namespace reference
