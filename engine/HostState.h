// What a host may leave bound that the FFGL contract does not fix (scissor,
// colour mask, samplers, a pixel-unpack buffer, fragment clamping, the point
// sprite origin) or that a
// wrapper host gets wrong (blending, culling): read only where a frame would
// be hurt by it, set our way for our own passes, and given back as found.
// The composite draws with the host's blending, colour mask, scissor and
// sRGB encoding: the host decides how our picture lands in its framebuffer.
// Needs the host's context current; the GL calls of a conforming host's
// composite-only frame grow by two queries.
#pragma once

#include <GL/glew.h>

namespace engine {

class HostState {
  public:
    explicit HostState(bool compatibilityProfile) : compatibilityProfile(compatibilityProfile) {}

    // Every frame: culling off (our quads must draw whatever their winding).
    void BeginFrame();
    // Our off-screen passes (target allocation, simulation, clear, sprites,
    // mips): scissor off, blending off with the ADD equation, colour mask all
    // on, no clamping of float targets, point sprites with their origin at
    // the upper left, sampler 0 on units 0 and 1.
    void BeginInternal();
    // The host's state back for the composite; unit 0 active.
    void EndInternal();
    // On return: culling as found and, after a sprite pass, blending off
    // with (ONE, ZERO), as the frame always leaves it.
    void EndFrame(bool spritePassRan);

  private:
    bool compatibilityProfile;
    bool culling = false;
    bool internal = false;
    bool scissor = false;
    bool blend = false;
    GLint blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint fragmentClamp = GL_FIXED_ONLY;
    GLint spriteOrigin = GL_UPPER_LEFT;
    GLuint samplers[2] = {0, 0};
};

// Sampler 0 on the given unit, which must be the active one, while it lives;
// the host's again after: a sampler object overrides the filters and wrap
// modes of our textures.
class SamplerCleared {
  public:
    explicit SamplerCleared(GLuint unit);
    ~SamplerCleared();
    SamplerCleared(const SamplerCleared&) = delete;
    SamplerCleared& operator=(const SamplerCleared&) = delete;

  private:
    GLuint unit = 0;
    GLuint previous = 0;
};

// No pixel-unpack buffer while it lives: with one bound, the null data of a
// texture allocation is an offset into it.
class UnpackBufferCleared {
  public:
    UnpackBufferCleared();
    ~UnpackBufferCleared();
    UnpackBufferCleared(const UnpackBufferCleared&) = delete;
    UnpackBufferCleared& operator=(const UnpackBufferCleared&) = delete;

  private:
    GLuint previous = 0;
};

} // namespace engine
