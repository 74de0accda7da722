// Off-screen target creation. The size is checked against the context's
// limits before anything is allocated, so an oversize request is a clean
// false rather than a GL error.
#include "ffgl/FFGLFBO.h"

#include "ffgl/GlQuery.h"

namespace ffglex {

bool FFGLFBO::Initialise(GLsizei w, GLsizei h, GLenum internalFormat) {
    if (fbo)
        return false;
    const GLint maxTexture = GlInteger(GL_MAX_TEXTURE_SIZE);
    const GLint maxRenderbuffer = GlInteger(GL_MAX_RENDERBUFFER_SIZE);
    if (w <= 0 || h <= 0 || w > maxTexture || h > maxTexture || w > maxRenderbuffer || h > maxRenderbuffer)
        return false;

    const GLint previousDraw = GlInteger(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLint previousRead = GlInteger(GL_READ_FRAMEBUFFER_BINDING);
    const GLint previousTexture = GlInteger(GL_TEXTURE_BINDING_2D);
    const GLint previousRenderbuffer = GlInteger(GL_RENDERBUFFER_BINDING);

    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);

    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));

    width = w;
    height = h;
    if (!complete) {
        Release();
        return false;
    }
    return true;
}

void FFGLFBO::Release() {
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        fbo = 0;
    }
    if (depth) {
        glDeleteRenderbuffers(1, &depth);
        depth = 0;
    }
    if (colour) {
        glDeleteTextures(1, &colour);
        colour = 0;
    }
    width = 0;
    height = 0;
}

FFGLTextureStruct FFGLFBO::GetTextureInfo() const {
    const auto w = static_cast<FFUInt32>(width);
    const auto h = static_cast<FFUInt32>(height);
    return FFGLTextureStruct{w, h, w, h, colour};
}

} // namespace ffglex
