// The full-viewport quad. The vertex layout is interleaved (u, v, x, y, z) so
// one buffer serves both attributes.
#include "ffgl/FFGLScreenQuad.h"

#include <cstddef>

namespace ffglex {

namespace {

struct Vertex {
    GLfloat u, v;
    GLfloat x, y, z;
};

} // namespace

bool FFGLScreenQuad::Initialise(bool flipped) {
    if (vao && vbo)
        return true;
    const GLfloat bottom = flipped ? 1.0f : 0.0f;
    const GLfloat top = flipped ? 0.0f : 1.0f;
    const Vertex vertices[6] = {
        {0.0f, bottom, -1.0f, -1.0f, 0.0f}, {1.0f, bottom, 1.0f, -1.0f, 0.0f}, {1.0f, top, 1.0f, 1.0f, 0.0f},
        {0.0f, bottom, -1.0f, -1.0f, 0.0f}, {1.0f, top, 1.0f, 1.0f, 0.0f},     {0.0f, top, -1.0f, 1.0f, 0.0f},
    };
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    if (!vao || !vbo) {
        Release();
        return false;
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void FFGLScreenQuad::Draw() {
    if (!vao)
        return;
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void FFGLScreenQuad::Release() {
    if (vbo) {
        glDeleteBuffers(1, &vbo);
        vbo = 0;
    }
    if (vao) {
        glDeleteVertexArrays(1, &vao);
        vao = 0;
    }
}

} // namespace ffglex
