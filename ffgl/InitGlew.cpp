// The process-wide GLEW start-up. glewInit runs at most once, however many
// threads instantiate at the same time; its outcome is remembered because
// GLEW's function pointers are process-wide too.
#include "ffgl/InitGlew.h"

#include <mutex>

namespace ffgl {

namespace {

std::once_flag glewOnce;
bool glewLoaded = false;

} // namespace

// Every entry point beyond 1.1 that the framework and the engine call: under
// the forgiven GLX error, one left null would crash at its first call.
bool EntryPointsLoaded() {
    return glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D && glFramebufferRenderbuffer &&
           glCheckFramebufferStatus && glDeleteFramebuffers && glDrawBuffers && glGenRenderbuffers &&
           glBindRenderbuffer && glRenderbufferStorage && glDeleteRenderbuffers && glGenVertexArrays &&
           glBindVertexArray && glDeleteVertexArrays && glGenBuffers && glBindBuffer && glBufferData &&
           glDeleteBuffers && glVertexAttribPointer && glEnableVertexAttribArray && glClearBufferfv &&
           glGenerateMipmap && glActiveTexture && glCreateShader && glShaderSource && glCompileShader &&
           glGetShaderiv && glGetShaderInfoLog && glDeleteShader && glCreateProgram && glAttachShader &&
           glLinkProgram && glGetProgramiv && glGetProgramInfoLog && glDeleteProgram && glUseProgram &&
           glGetUniformLocation && glUniform1f && glUniform2f && glUniform3f && glUniform1i && glUniform1iv &&
           glUniform1ui && glUniform2i && glBindSampler && glBlendEquation && glBlendEquationSeparate &&
           glBlendFuncSeparate && glClampColor && glPointParameteri;
}

bool GlewResultUsable(GLenum result, bool contextCurrent, bool entryPointsLoaded) {
    if (result == GLEW_OK)
        return entryPointsLoaded;
    return result == GLEW_ERROR_NO_GLX_DISPLAY && contextCurrent && entryPointsLoaded;
}

bool InitGlew() {
    // Other threads wait here until the first has finished, then read the
    // outcome it wrote.
    std::call_once(glewOnce, [] {
        glewExperimental = GL_TRUE;
        const GLenum result = glewInit();
        // glGetString is a 1.1 export: it answers null, not a crash, without a context.
        const bool contextCurrent = glGetString(GL_VERSION) != nullptr;
        glewLoaded = GlewResultUsable(result, contextCurrent, EntryPointsLoaded());
    });
    return glewLoaded;
}

} // namespace ffgl
