// A headless OpenGL 4.1 context, core or compatibility profile: through EGL
// without a window (Mesa's surfaceless platform), on Windows through WGL on a
// hidden window of its own (HeadlessContextLinux.cpp, HeadlessContextWin32.cpp).
// Owns its display and context; made current on creation.
#pragma once

#include "host/GlContext.h"

#include <memory>
#include <string>

namespace host {

class HeadlessContext : public GlContext {
  public:
    // Creates and makes current an OpenGL 4.1 context of the given profile.
    // On failure returns null and writes a readable reason into *error.
    static std::unique_ptr<HeadlessContext> Create(std::string* error,
                                                   ContextProfile profile = ContextProfile::Core);
    ~HeadlessContext() override;

    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool MakeCurrent() override;
    static void ReleaseCurrent();

  private:
    HeadlessContext() = default;
    void* display = nullptr;
    void* context = nullptr;
};

} // namespace host
