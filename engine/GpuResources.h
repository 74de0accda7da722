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
    ffglex::FFGLScreenQuad screenQuad;
    ffglex::FFGLFBO accTarget;
    // Copy c is stateTextures[2c] (position, age, life) and [2c + 1] (velocity, seed).
    GLuint stateTextures[4] = {0, 0, 0, 0};
    GLuint stateFBOs[2] = {0, 0};
    std::int32_t stateIndex = 0;
    GLuint pointVAO = 0;
    float maxPointSize = 64.0f;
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
