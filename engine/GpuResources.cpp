// Creation order matters: the programs first, stopping at the first failure,
// then the quad, then the particle state. The engine makes no GL error query;
// compile and link failures are reported by the shader helper.
#include "engine/GpuResources.h"

#include "engine/FrameSettings.h"
#include "engine/HostState.h"
#include "engine/PointSize.h"
#include "ffgl/FFGLScopedBindings.h"
#include "shaders/Composite.h"
#include "shaders/Prelude.h"
#include "shaders/Simulation.h"
#include "shaders/Sprite.h"

#include <string>

namespace engine {

ProgramSources ShippedSources() {
    return ProgramSources{shaders::QuadVertexSource, shaders::SimulationFragmentSource,
                          shaders::SpriteVertexSource, shaders::SpriteFragmentSource,
                          shaders::CompositeFragmentSource};
}

namespace {

bool BuildPrograms(GpuResources& gpu, const ProgramSources& sources) {
    // The injected copies live only until their program is built.
    if (!gpu.simShader.Compile(sources.quadVertex,
                               shaders::InjectPrelude(sources.simulationFragment).c_str()))
        return false;
    if (!gpu.spriteShader.Compile(shaders::InjectPrelude(sources.spriteVertex).c_str(),
                                  sources.spriteFragment))
        return false;
    return gpu.compositeShader.Compile(sources.quadVertex, sources.compositeFragment);
}

void DefineStateTexture(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, StateSize, StateSize, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Read with texelFetch only: no filtering, no wrapping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Attaches copy c's two textures, checks completeness and zeroes both: an
// all-zero texel is a flake that has never spawned.
bool BuildStateCopy(GpuResources& gpu, int c) {
    ffglex::ScopedFBOBinding binding(gpu.stateFBOs[c], ffglex::RB_REVERT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.stateTextures[2 * c], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, gpu.stateTextures[2 * c + 1],
                           0);
    const GLenum drawBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, drawBuffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DeInitGL(gpu);
        binding.EndScope();
        return false;
    }
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, zero);
    glClearBufferfv(GL_COLOR, 1, zero);
    binding.EndScope();
    return true;
}

// Allocation and zeroing, with the host's scissor, colour mask and
// pixel-unpack buffer out of the way.
bool BuildParticleState(GpuResources& gpu) {
    HostState host(gpu.compatibilityProfile);
    host.BeginInternal();
    glGenVertexArrays(1, &gpu.pointVAO);
    glGenTextures(4, gpu.stateTextures);
    glGenFramebuffers(2, gpu.stateFBOs);
    {
        UnpackBufferCleared unpack;
        for (GLuint texture : gpu.stateTextures)
            DefineStateTexture(texture);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    bool built = true;
    for (int c = 0; c < 2 && built; ++c)
        built = BuildStateCopy(gpu, c);
    host.EndInternal();
    return built;
}

} // namespace

FFResult InitGL(GpuResources& gpu, const ProgramSources& sources) {
    if (!BuildPrograms(gpu, sources) || !gpu.screenQuad.Initialise(false)) {
        DeInitGL(gpu);
        return FF_FAIL;
    }
    // Asked after the programs built, so the context is 4.1 or later and has
    // the query. A core context says so; anything else has the old state.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    gpu.compatibilityProfile = (profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0;
    if (!BuildParticleState(gpu))
        return FF_FAIL;
    GLfloat range[2] = {1.0f, 64.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    gpu.maxPointSize = LimitPointSize(range[1]);
    return FF_SUCCESS;
}

FFResult DeInitGL(GpuResources& gpu) {
    gpu.simShader.FreeGLResources();
    gpu.spriteShader.FreeGLResources();
    gpu.compositeShader.FreeGLResources();
    gpu.screenQuad.Release();
    gpu.accTarget.Release();
    if (gpu.stateFBOs[0] != 0) {
        glDeleteFramebuffers(2, gpu.stateFBOs);
        gpu.stateFBOs[0] = gpu.stateFBOs[1] = 0;
    }
    if (gpu.stateTextures[0] != 0) {
        glDeleteTextures(4, gpu.stateTextures);
        for (GLuint& texture : gpu.stateTextures)
            texture = 0;
    }
    if (gpu.pointVAO != 0) {
        glDeleteVertexArrays(1, &gpu.pointVAO);
        gpu.pointVAO = 0;
    }
    return FF_SUCCESS;
}

} // namespace engine
