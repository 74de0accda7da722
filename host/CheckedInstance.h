// One plug-in instance driven the way a strict host drives it: after every
// InstantiateGL, ProcessOpenGL, Resize and DeinstantiateGL the GL state is
// compared with the state at entry (GlState.h) and the KHR_debug error list is
// checked. Needs its context current for every
// call; makes no call from the destructor, so DeinstantiateGL must be called.
#pragma once

#include "host/Framebuffer.h"
#include "host/GlState.h"
#include "host/Plugin.h"

#include <string>
#include <vector>

namespace host {

class CheckedInstance {
  public:
    explicit CheckedInstance(const Plugin& plugin) : plugin(&plugin) {}
    CheckedInstance(const CheckedInstance&) = delete;
    CheckedInstance& operator=(const CheckedInstance&) = delete;

    // Sets the GL viewport to the given one first, as hosts do.
    bool InstantiateGL(const FFGLViewportStruct& viewport);
    // Binds the target and sets the viewport last given to InstantiateGL or
    // Resize (the output's place in the target), then asks for one frame.
    bool ProcessOpenGL(const Framebuffer& target, const std::vector<FFGLTextureStruct>& inputs = {});
    bool Resize(const FFGLViewportStruct& viewport);
    bool DeinstantiateGL();

    FFInstanceID Id() const { return id; }
    const Plugin& GetPlugin() const { return *plugin; }

    // Deviations and GL errors since the last take, each naming the call after
    // which it was seen.
    std::vector<std::string> TakeProblems();

  private:
    void TakeEarlierErrors(const char* call);
    void Check(const char* call, unsigned int expectedFramebuffer);

    const Plugin* plugin;
    FFInstanceID id = nullptr;
    FFGLViewportStruct viewport{};
    GlSnapshot entry;
    std::vector<std::string> problems;
};

} // namespace host
