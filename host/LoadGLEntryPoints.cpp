// GLEW over whichever context is current, EGL, GLX or WGL.
#include "host/LoadGLEntryPoints.h"

#include <GL/glew.h>

namespace host {

bool LoadGLEntryPoints(std::string* error) {
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // GLEW_ERROR_NO_GLX_DISPLAY: GLEW looked for GLX after loading the core
    // entry points; under EGL there is none, which is harmless.
    bool loaded = glGenFramebuffers && glGenVertexArrays && glClearBufferfv && glGenerateMipmap;
    if ((result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) && loaded)
        return true;
    if (error)
        *error = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

} // namespace host
