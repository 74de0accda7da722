// ffglex::FFGLFBO: a framebuffer with one colour texture and a 24-bit depth
// renderbuffer. Owns the three names, made by Initialise and freed by Release
// with the owning context current; the destructor makes no GL call.
#pragma once

#include "ffgl/FFGL.h"

#include <GL/glew.h>

namespace ffglex {

class FFGLFBO {
  public:
    FFGLFBO() = default;
    FFGLFBO(const FFGLFBO&) = delete;
    FFGLFBO& operator=(const FFGLFBO&) = delete;

    // False, with nothing changed and no GL error, when already initialised or
    // the size is 0 or beyond the context's texture or renderbuffer limit;
    // false with everything released when the framebuffer is incomplete. The
    // colour texture has level 0 only, linear filters and edge clamping. The
    // framebuffer, texture and renderbuffer bindings are restored.
    bool Initialise(GLsizei width, GLsizei height, GLenum internalFormat = GL_RGBA8);
    // Deletes everything; width and height become 0. Harmless when empty.
    void Release();

    GLsizei GetWidth() const { return width; }
    GLsizei GetHeight() const { return height; }
    GLuint GetGLID() const { return fbo; }
    // Handle is the colour texture; the whole texture is in use.
    FFGLTextureStruct GetTextureInfo() const;

  private:
    GLuint fbo = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};

} // namespace ffglex
