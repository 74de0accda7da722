// What every host context shares, whichever API made it (EGL, GLX, WGL):
// becoming current on the calling thread. Lets code that needs more contexts
// (a second profile, a second thread) make them without knowing the platform.
#pragma once

#include "host/ContextProfile.h"

#include <functional>
#include <memory>
#include <string>

namespace host {

class GlContext {
  public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
};

// Creates a 4.1 context of the profile and makes it current on the calling
// thread; null with a reason on failure.
using MakeContextFn = std::function<std::unique_ptr<GlContext>(ContextProfile profile, std::string* error)>;

} // namespace host
