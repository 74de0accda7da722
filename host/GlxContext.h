// An OpenGL 4.1 context (core or compatibility profile) through GLX on a hidden
// (never mapped) window, as a windowed host would have one; under Xvfb on machines without a display.
// Owns its X connection, window, colormap and context; made current on creation.
// X11 and GLX types stay out of this header: their macros clash with user code.
#pragma once

#include "host/GlContext.h"

#include <memory>
#include <string>

namespace host {

class GlxContext : public GlContext {
  public:
    // Opens the display named by DISPLAY, creates the window and a 4.1 context
    // of the given profile with debug output, makes it current and loads GLEW
    // (which must answer GLEW_OK on this path). On failure returns null with a
    // reason.
    static std::unique_ptr<GlxContext> Create(std::string* error,
                                              ContextProfile profile = ContextProfile::Core);
    ~GlxContext() override;

    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;

    bool MakeCurrent() override;
    // Releases whatever GLX context this thread has current. An EGL context and
    // a GLX context cannot both be current: release one before the other.
    static void ReleaseCurrent();

  private:
    GlxContext() = default;
    void* display = nullptr;
    unsigned long window = 0;
    unsigned long colormap = 0;
    void* context = nullptr;
};

} // namespace host
