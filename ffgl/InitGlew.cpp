// The process-wide GLEW start-up. glewInit runs at most once; its outcome is
// remembered because GLEW's function pointers are process-wide too.
#include "ffgl/InitGlew.h"

namespace ffgl {

namespace {

enum class GlewState { Untried, Loaded, Failed };
GlewState glewState = GlewState::Untried;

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
           glUniform1ui && glUniform2i;
}

bool GlewResultUsable(GLenum result, bool contextCurrent, bool entryPointsLoaded) {
    if (result == GLEW_OK)
        return entryPointsLoaded;
    return result == GLEW_ERROR_NO_GLX_DISPLAY && contextCurrent && entryPointsLoaded;
}

bool InitGlew() {
    if (glewState == GlewState::Untried) {
        glewExperimental = GL_TRUE;
        const GLenum result = glewInit();
        // glGetString is a 1.1 export: it answers null, not a crash, without a context.
        const bool contextCurrent = glGetString(GL_VERSION) != nullptr;
        glewState = GlewResultUsable(result, contextCurrent, EntryPointsLoaded()) ? GlewState::Loaded
                                                                                  : GlewState::Failed;
    }
    return glewState == GlewState::Loaded;
}

} // namespace ffgl
