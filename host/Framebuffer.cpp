// Every helper puts back the bindings it borrows, so using the framebuffer from
// a test never disturbs the default state a plug-in is checked against.
#include "host/Framebuffer.h"

#include "host/GlState.h"

#include <GL/glew.h>

namespace host {

namespace {

GLenum InternalFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA16F:
        return GL_RGBA16F;
    case PixelFormat::RGBA32F:
        return GL_RGBA32F;
    case PixelFormat::RGBA8:
    default:
        return GL_RGBA8;
    }
}

} // namespace

bool Framebuffer::Create(int w, int h, PixelFormat f, std::string* error) {
    Release();
    if (w <= 0 || h <= 0) {
        if (error)
            *error =
                "framebuffer size must be positive, not " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    const GLuint oldTexture = GlBinding(GL_TEXTURE_BINDING_2D);
    const GLuint oldDraw = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLuint oldRead = GlBinding(GL_READ_FRAMEBUFFER_BINDING);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A single level, so the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GLenum type = f == PixelFormat::RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(f)), w, h, 0, GL_RGBA, type, nullptr);
    glBindTexture(GL_TEXTURE_2D, oldTexture);

    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, oldDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, oldRead);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error)
            *error =
                "framebuffer incomplete (glCheckFramebufferStatus answered " + std::to_string(status) + ")";
        Release();
        return false;
    }
    width = w;
    height = h;
    Clear(0, 0, 0, 0);
    return true;
}

void Framebuffer::Release() {
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        fbo = 0;
    }
    if (texture) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    width = height = 0;
}

void Framebuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
}

void Framebuffer::Clear(float r, float g, float b, float a) const {
    const GLuint oldDraw = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    const GLfloat colour[4] = {r, g, b, a};
    glClearBufferfv(GL_COLOR, 0, colour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, oldDraw);
}

void Framebuffer::Read(unsigned int type, void* pixels) const {
    const GLuint oldRead = GlBinding(GL_READ_FRAMEBUFFER_BINDING);
    const GLuint oldPack = GlBinding(GL_PIXEL_PACK_BUFFER_BINDING);
    const GLint oldAlignment = GlInteger(GL_PACK_ALIGNMENT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, type, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, oldPack);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, oldRead);
}

std::vector<float> Framebuffer::ReadFloat() const {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
    if (!pixels.empty())
        Read(GL_FLOAT, pixels.data());
    return pixels;
}

std::vector<std::uint8_t> Framebuffer::ReadBytes() const {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (!pixels.empty())
        Read(GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace host
