// The GL objects of one plug-in instance: three programs, the screen quad, the
// particle state (two copies of two RGBA32F 512 x 512 textures with their
// framebuffers), the point vertex array and the accumulation target. Made by
// InitGL and freed by DeInitGL with the host's context current; never in a
// constructor or destructor.
#pragma once

#include "ffgl/FFGL.h"
#include "ffgl/FFGLFBO.h"
#include "ffgl/FFGLScreenQuad.h"
#include "ffgl/FFGLShader.h"

#include <GL/glew.h>

#include <cstdint>

namespace engine {

struct GpuResources {
    ffglex::FFGLShader simShader;
    ffglex::FFGLShader spriteShader;
    ffglex::FFGLShader compositeShader;
    // Drawn by the simulation and composite passes.
    ffglex::FFGLScreenQuad screenQuad;
    // The accumulation target: the summed light of the latest step, RGBA16F
    // at the frame size, with a mip chain for the glow.
    ffglex::FFGLFBO accTarget;
    // Copy c is stateTextures[2c] (position, age, life) and [2c + 1] (velocity, seed).
    GLuint stateTextures[4] = {0, 0, 0, 0};
    // Copy c's two textures as draw buffers 0 and 1.
    GLuint stateFBOs[2] = {0, 0};
    // The current copy, the one the latest step wrote.
    std::int32_t stateIndex = 0;
    // Attribute-less: the sprite pass draws gl_VertexID = flake id.
    GLuint pointVAO = 0;
    // MaxPt: the largest point size the sprite program emits.
    float maxPointSize = 64.0f;
    // The host's context has the compatibility profile, read once by InitGL:
    // there gl_PointCoord is generated only while GL_POINT_SPRITE is enabled.
    bool compatibilityProfile = false;
};

// The five GLSL texts the programs are built from. The shipped set is the only
// one the module uses; tests pass others to reach the failure paths.
struct ProgramSources {
    const char* quadVertex;
    const char* simulationFragment;
    const char* spriteVertex;
    const char* spriteFragment;
    const char* compositeFragment;
};
ProgramSources ShippedSources();

// Builds every object; on any failure frees what was made and answers FF_FAIL.
FFResult InitGL(GpuResources& gpu, const ProgramSources& sources = ShippedSources());
// Frees every object; safe on a partly built or empty set, and when repeated.
FFResult DeInitGL(GpuResources& gpu);

} // namespace engine
