// The process-wide GLEW start-up. glewInit runs at most once; its outcome is
// remembered because GLEW's function pointers are process-wide too.
#include "ffgl/InitGlew.h"

namespace ffgl {

namespace {

enum class GlewState { Untried, Loaded, Failed };
GlewState glewState = GlewState::Untried;

bool EntryPointsLoaded() {
    return glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D && glFramebufferRenderbuffer &&
           glCheckFramebufferStatus && glDeleteFramebuffers && glDrawBuffers && glGenRenderbuffers &&
           glRenderbufferStorage && glGenVertexArrays && glBindVertexArray && glGenBuffers && glBufferData &&
           glVertexAttribPointer && glEnableVertexAttribArray && glClearBufferfv && glGenerateMipmap &&
           glActiveTexture && glCreateShader && glShaderSource && glCompileShader && glCreateProgram &&
           glAttachShader && glLinkProgram && glUseProgram && glGetUniformLocation && glUniform1f &&
           glUniform2f && glUniform3f && glUniform1i && glUniform1iv && glUniform1ui && glUniform2i;
}

} // namespace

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
