// The scoped bindings. Each ends once: EndScope after EndScope, or the
// destructor after EndScope, makes no GL call.
#include "ffgl/FFGLScopedBindings.h"

#include "ffgl/GlQuery.h"

namespace ffglex {

ScopedFBOBinding::ScopedFBOBinding(GLuint fbo, RevertMode revertMode) : mode(revertMode) {
    if (mode == RB_REVERT) {
        previousDraw = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
        previousRead = GlBinding(GL_READ_FRAMEBUFFER_BINDING);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

ScopedFBOBinding::~ScopedFBOBinding() {
    EndScope();
}

void ScopedFBOBinding::EndScope() {
    if (ended)
        return;
    ended = true;
    if (mode == RB_REVERT) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previousDraw);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previousRead);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

ScopedShaderBinding::ScopedShaderBinding(GLuint program) {
    glUseProgram(program);
}

ScopedShaderBinding::~ScopedShaderBinding() {
    EndScope();
}

void ScopedShaderBinding::EndScope() {
    if (ended)
        return;
    ended = true;
    glUseProgram(0);
}

ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
}

ScopedSamplerActivation::~ScopedSamplerActivation() {
    EndScope();
}

void ScopedSamplerActivation::EndScope() {
    if (ended)
        return;
    ended = true;
    glActiveTexture(GL_TEXTURE0);
}

Scoped2DTextureBinding::Scoped2DTextureBinding(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
}

Scoped2DTextureBinding::~Scoped2DTextureBinding() {
    EndScope();
}

void Scoped2DTextureBinding::EndScope() {
    if (ended)
        return;
    ended = true;
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace ffglex
