// Reading one integer of GL state, for the framework's helpers that check
// limits and save bindings to restore them. Needs a current context. The host
// side has its own (host/GlState.h): it may know only the binary interface.
#pragma once

#include <GL/glew.h>

namespace ffglex {

inline GLint GlInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A binding query (GL_TEXTURE_BINDING_2D, ...) as the object name it gives.
inline GLuint GlBinding(GLenum name) {
    return static_cast<GLuint>(GlInteger(name));
}

} // namespace ffglex
