// Test rig for the composite program: builds it from QuadVertexSource and the
// real composite source, makes RGBA16F accumulation textures with a GPU-built
// mip chain, reads the chain back for the reference, and draws the full-screen
// quad into a float target at any viewport. Needs the test context current.
#pragma once

#include "reference/Composite.h"
#include "support/GpuRig.h"
#include "support/SpriteRig.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace testsupport {

class CompositeRig {
  public:
    bool Init(std::string* error);
    void Release();

    // An RGBA16F texture of width x height with rgba (bottom row first, may be
    // null for zeros) in level 0 and a mip chain built by glGenerateMipmap,
    // sampled LINEAR_MIPMAP_LINEAR and clamped, as a step leaves it.
    GLuint MakeAccumulation(int width, int height, const float* rgba);
    // Rebuilds the chain of a texture drawn into since, as a step's mip pass does.
    static void BuildMips(GLuint texture);
    static reference::MipChain ReadMips(GLuint texture);

    // Draws the composite of acc into target over the viewport (Org, Res) of u,
    // after clearing target to clearValue, and returns its pixels.
    std::vector<float> Draw(GLuint acc, const reference::CompositeUniforms& u, const Target& target,
                            const float clearValue[4]);

    GLuint Program() const { return program; }

  private:
    GLuint program = 0;
    GpuQuad quad;
};

} // namespace testsupport
