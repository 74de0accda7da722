// ffglex::FFGLScreenQuad: two triangles covering clip space, positions at
// attribute 0 and texture coordinates at attribute 1. Owns one vertex array
// and one buffer, made by Initialise and freed by Release with the owning
// context current; the destructor makes no GL call.
#pragma once

#include <GL/glew.h>

namespace ffglex {

class FFGLScreenQuad {
  public:
    FFGLScreenQuad() = default;
    FFGLScreenQuad(const FFGLScreenQuad&) = delete;
    FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

    // Texture v is 0 at the bottom, or at the top when flipped. True when the
    // vertex array and buffer exist (also when they already did). Leaves
    // vertex array 0 and array buffer 0 bound.
    bool Initialise(bool flipped = false);
    // Six vertices as triangles with the quad's vertex array, then vertex
    // array 0; nothing before Initialise.
    void Draw();
    // Deletes the buffer, then the vertex array; harmless when empty.
    void Release();

  private:
    GLuint vao = 0;
    GLuint vbo = 0;
};

} // namespace ffglex
