// Fixture for the OpenGL 4.1 call check: each call below must be reported,
// with the version or extension that brings it.
#include <GL/glew.h>

void Beyond41(GLuint texture) {
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    glDebugMessageCallback(nullptr, nullptr);
    glBindTextureUnit(0, texture);
    glTexStorage2DEXT(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    glBegin(GL_TRIANGLES);
}
