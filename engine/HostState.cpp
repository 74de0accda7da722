// Each piece is read once and changed only when it is not already ours, so a
// conforming host (the default state) pays a query, never a change.
#include "engine/HostState.h"

#include "ffgl/GlQuery.h"

namespace engine {

namespace {

bool AllOn(const GLboolean (&mask)[4]) {
    return mask[0] && mask[1] && mask[2] && mask[3];
}

GLuint SamplerOf(GLenum unit) {
    glActiveTexture(unit);
    return ffglex::GlBinding(GL_SAMPLER_BINDING);
}

} // namespace

void HostState::BeginFrame() {
    culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (culling)
        glDisable(GL_CULL_FACE);
}

void HostState::BeginInternal() {
    internal = true;
    scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    if (blend) {
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendFunc[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendFunc[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc[3]);
        glDisable(GL_BLEND);
    }
    // The sprites add their light: the equation is the one part of blending
    // the sprite pass does not set itself.
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquation[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquation[1]);
    if (blendEquation[0] != GL_FUNC_ADD || blendEquation[1] != GL_FUNC_ADD)
        glBlendEquation(GL_FUNC_ADD);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    if (!AllOn(colourMask))
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Only the compatibility profile clamps fragment colours; clamped, the
    // particle state and the summed light would stop at 1.
    if (compatibilityProfile) {
        fragmentClamp = ffglex::GlInteger(GL_CLAMP_FRAGMENT_COLOR);
        if (fragmentClamp == GL_TRUE)
            glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
    }
    // The sprite shapes are drawn with gl_PointCoord's y downward.
    spriteOrigin = ffglex::GlInteger(GL_POINT_SPRITE_COORD_ORIGIN);
    if (spriteOrigin != GL_UPPER_LEFT)
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);
    samplers[1] = SamplerOf(GL_TEXTURE1);
    if (samplers[1])
        glBindSampler(1, 0);
    samplers[0] = SamplerOf(GL_TEXTURE0);
    if (samplers[0])
        glBindSampler(0, 0);
}

void HostState::EndInternal() {
    if (!internal)
        return;
    internal = false;
    if (samplers[0])
        glBindSampler(0, samplers[0]);
    if (samplers[1])
        glBindSampler(1, samplers[1]);
    if (spriteOrigin != GL_UPPER_LEFT)
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, spriteOrigin);
    if (compatibilityProfile && fragmentClamp == GL_TRUE)
        glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_TRUE);
    if (!AllOn(colourMask))
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (blendEquation[0] != GL_FUNC_ADD || blendEquation[1] != GL_FUNC_ADD)
        glBlendEquationSeparate(static_cast<GLenum>(blendEquation[0]), static_cast<GLenum>(blendEquation[1]));
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(static_cast<GLenum>(blendFunc[0]), static_cast<GLenum>(blendFunc[1]),
                            static_cast<GLenum>(blendFunc[2]), static_cast<GLenum>(blendFunc[3]));
    }
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void HostState::EndFrame(bool spritePassRan) {
    EndInternal();
    if (spritePassRan && blend) {
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    }
    if (culling)
        glEnable(GL_CULL_FACE);
}

SamplerCleared::SamplerCleared(GLuint activeUnit)
    : unit(activeUnit), previous(ffglex::GlBinding(GL_SAMPLER_BINDING)) {
    if (previous)
        glBindSampler(unit, 0);
}

SamplerCleared::~SamplerCleared() {
    if (previous)
        glBindSampler(unit, previous);
}

UnpackBufferCleared::UnpackBufferCleared() : previous(ffglex::GlBinding(GL_PIXEL_UNPACK_BUFFER_BINDING)) {
    if (previous)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

UnpackBufferCleared::~UnpackBufferCleared() {
    if (previous)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, previous);
}

} // namespace engine
