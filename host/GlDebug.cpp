// The debug callback runs on the calling thread because output is synchronous,
// so messages are kept per thread, for the context it has current. Not in a
// thread_local: MinGW-w64 runs thread_local destructors after the thread's
// emulated TLS block is gone, and a host thread ending then crashes.
#include "host/GlDebug.h"

#include <GL/glew.h>

#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace host {

namespace {

std::mutex errorsLock;
std::map<std::thread::id, std::vector<std::string>> errorsByThread;

void AddError(std::string message) {
    const std::lock_guard<std::mutex> hold(errorsLock);
    errorsByThread[std::this_thread::get_id()].push_back(std::move(message));
}

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length,
                               const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH)
        return;
    AddError(std::string(message,
                         length > 0 ? static_cast<size_t>(length) : std::char_traits<char>::length(message)));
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
    const std::lock_guard<std::mutex> hold(errorsLock);
    const auto found = errorsByThread.find(std::this_thread::get_id());
    if (found == errorsByThread.end())
        return {};
    std::vector<std::string> taken = std::move(found->second);
    errorsByThread.erase(found);
    return taken;
}

} // namespace host
