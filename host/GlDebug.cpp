// The debug callback runs on the calling thread because output is synchronous,
// so each thread keeps its own message list, for the context it has current,
// and needs no lock.
#include "host/GlDebug.h"

#include <GL/glew.h>

namespace host {

namespace {

std::vector<std::string>& Errors() {
    thread_local std::vector<std::string> errors;
    return errors;
}

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length,
                               const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH)
        return;
    Errors().emplace_back(message,
                          length > 0 ? static_cast<size_t>(length) : std::char_traits<char>::length(message));
}

} // namespace

void EnableGlDebug() {
    if (!glDebugMessageCallback)
        return;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDebugMessage, nullptr);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

std::vector<std::string> TakeGlErrors() {
    std::vector<std::string> taken;
    taken.swap(Errors());
    return taken;
}

} // namespace host
