// Test rig for the simulation pass: the real program (QuadVertexSource and the
// injected SimulationFragmentSource) with two ParticleState copies of two
// 512x512 RGBA32F textures each, drawn the way the frame driver draws a step.
// Needs the test context current; GL objects live from Init to Release.
#pragma once

#include "reference/Simulation.h"
#include "support/GpuRig.h"

#include <GL/glew.h>

#include <string>

namespace testsupport {

class SimRig {
  public:
    bool Init(std::string* error);
    void Release();

    void Upload(int copy, const reference::ParticleState& state);
    // The first `rows` rows of a copy; texels of later rows come back zero.
    reference::ParticleState Read(int copy, int rows = reference::StateSize) const;

    // One pass from the current copy into the other, viewport 512 x
    // ceil(Count / 512), both draw buffers, then the written copy is current.
    void Pass(const reference::SimUniforms& u);
    int Current() const { return current; }
    void SetCurrent(int copy) { current = copy; }

    // Uploads current into copy 0 and target into copy 1, runs one pass and
    // reads copy 1 back whole.
    reference::ParticleState Step(const reference::ParticleState& currentState,
                                  const reference::ParticleState& targetState,
                                  const reference::SimUniforms& u);

    GLuint Program() const { return program; }

  private:
    GLuint program = 0;
    GpuQuad quad;
    // Copy c is textures[2c] (state 0) and textures[2c + 1] (state 1).
    GLuint textures[4] = {0, 0, 0, 0};
    GLuint fbos[2] = {0, 0};
    int current = 0;
};

} // namespace testsupport
