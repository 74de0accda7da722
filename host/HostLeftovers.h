// State that real hosts leave bound when they call a plug-in: wrapper hosts
// draw their own layers with blending, scissor boxes and samplers, and call
// the plug-in in between. Each kind is one habit; Apply sets it before a call,
// NotAsLeft says whether the call gave it back, and Undo puts the default
// state back after it, so the host's own clears and readbacks run as usual.
// Owns the few GL objects a kind needs (a buffer, samplers, a program and a
// vertex array), made in Create and freed in Release; needs the context
// current for every call.
#pragma once

#include "ffgl/FFGL.h"

#include <string>
#include <vector>

namespace host {

enum class Leftover {
    Nothing,            // (not None: X11 defines that)
    ScissorBox,         // scissor test on, the box given to Create (ffgl-host check: the viewport)
    Blending,           // blending on, straight-alpha "over" (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
    BlendingMax,        // blending on, (ONE, ONE) with the MAX equation: the brightest layer wins
    ColourMaskAlphaOff, // colour mask RGB-
    CullingClockwise,   // face culling on, clockwise front faces
    FramebufferSrgb,    // GL_FRAMEBUFFER_SRGB on
    PixelUnpackBuffer,  // a buffer bound to GL_PIXEL_UNPACK_BUFFER
    Samplers,           // sampler objects (NEAREST, REPEAT) on units 0-7
    ActiveTextureUnit,  // texture unit 5 active
    ProgramAndVao,      // a linked program and a vertex array bound
    PointSpriteOrigin,  // point sprite coordinates from the lower left
};

class HostLeftovers {
  public:
    HostLeftovers() = default;
    HostLeftovers(const HostLeftovers&) = delete;
    HostLeftovers& operator=(const HostLeftovers&) = delete;

    // Makes what the kind needs; false with the reason when GL refused. box is
    // ScissorBox's scissor box.
    bool Create(Leftover kind, const FFGLViewportStruct& box, std::string* error);
    void Release();

    void Apply() const;
    // What of the state Apply set is no longer so ("scissor not as found");
    // empty when all of it is. Reads state only (the active texture unit it
    // steps through for the samplers is put back).
    std::string NotAsLeft() const;
    void Undo() const;

  private:
    Leftover kind = Leftover::Nothing;
    FFGLViewportStruct box{};
    unsigned int buffer = 0;
    std::vector<unsigned int> samplers;
    unsigned int program = 0;
    unsigned int vertexArray = 0;
};

} // namespace host
