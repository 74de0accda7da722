// The state at entry is what the call is judged against: each piece must come
// back as found, or at the value the FFGL contract resets it to (program 0,
// texture unit 0, nothing bound, blending off, ...). So a host that leaves its
// own state bound gets it back, and a conforming host gets the defaults.
// Calls other than a frame must leave the framebuffer binding as they found
// it; a frame must leave the host's framebuffer bound.
#include "host/CheckedInstance.h"

#include "host/GlDebug.h"
#include "host/GlState.h"

#include <GL/glew.h>

namespace host {

// Errors already pending belong to the caller, not to the plug-in call.
void CheckedInstance::TakeEarlierErrors(const char* call) {
    entry = TakeGlSnapshot();
    for (std::string& e : TakeGlErrors())
        problems.push_back(std::string("before ") + call + ": GL error: " + e);
}

void CheckedInstance::Check(const char* call, unsigned int expectedFramebuffer) {
    for (std::string& d : CompareGlSnapshots(entry, TakeGlSnapshot()))
        problems.push_back(std::string("after ") + call + ": " + d);
    const GLint draw = GlInteger(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLint read = GlInteger(GL_READ_FRAMEBUFFER_BINDING);
    const GLint expected = static_cast<GLint>(expectedFramebuffer);
    if (draw != expected)
        problems.push_back(std::string("after ") + call + ": draw framebuffer " + std::to_string(draw) +
                           " is bound, expected " + std::to_string(expected));
    if (read != expected)
        problems.push_back(std::string("after ") + call + ": read framebuffer " + std::to_string(read) +
                           " is bound, expected " + std::to_string(expected));
    for (std::string& e : TakeGlErrors())
        problems.push_back(std::string("after ") + call + ": GL error: " + e);
}

bool CheckedInstance::InstantiateGL(const FFGLViewportStruct& viewport) {
    if (id) {
        problems.push_back("InstantiateGL called twice on one instance");
        return false;
    }
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    const unsigned int framebuffer = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
    this->viewport = viewport;
    TakeEarlierErrors("InstantiateGL");
    id = plugin->InstantiateGL(viewport);
    Check("InstantiateGL", framebuffer);
    return id != nullptr;
}

bool CheckedInstance::ProcessOpenGL(const Framebuffer& target, const std::vector<FFGLTextureStruct>& inputs) {
    if (!id)
        return false;
    target.Bind();
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    TakeEarlierErrors("ProcessOpenGL");
    const bool ok = plugin->ProcessOpenGL(id, target.Name(), inputs);
    Check("ProcessOpenGL", target.Name());
    return ok;
}

bool CheckedInstance::Resize(const FFGLViewportStruct& viewport) {
    if (!id)
        return false;
    const unsigned int framebuffer = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
    TakeEarlierErrors("Resize");
    const bool ok = plugin->Resize(id, viewport);
    if (ok)
        this->viewport = viewport;
    Check("Resize", framebuffer);
    return ok;
}

bool CheckedInstance::DeinstantiateGL() {
    if (!id)
        return false;
    const unsigned int framebuffer = GlBinding(GL_DRAW_FRAMEBUFFER_BINDING);
    TakeEarlierErrors("DeinstantiateGL");
    const bool ok = plugin->DeinstantiateGL(id);
    id = nullptr;
    Check("DeinstantiateGL", framebuffer);
    return ok;
}

std::vector<std::string> CheckedInstance::TakeProblems() {
    std::vector<std::string> taken;
    taken.swap(problems);
    return taken;
}

} // namespace host
