// Fixture for the OpenGL 4.1 call check: everything here must pass. Names in
// comments such as glTexStorage2D(...) or glBindTextureUnit do not count.
#include <GL/glew.h>

/* glDebugMessageCallback(nullptr, nullptr); is in a comment too */
const char* const FragmentSource = R"(#version 410 core
void main() { glMemoryBarrier(0); }
)";
const char* const Plain = "glTexStorage3D(";

void Within41(GLuint program) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The newest functions that 4.1 still has.
    glProgramUniform1f(program, 0, 1.0f);
    glViewportIndexedf(0, 0, 0, 1, 1);
    int glyphCount = 0;
    (void)glyphCount;
}
