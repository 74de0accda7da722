// What every host context shares, whichever API made it (EGL, GLX, WGL): the
// profile it was asked for and becoming current on the calling thread. Lets
// code that needs more contexts (a second profile, a second thread) make them
// without knowing the platform.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace host {

// Hosts on Windows often get a compatibility context, or ask for no version at
// all, which gives one too.
enum class GlProfile { Core, Compatibility };

// "core", "compatibility".
const char* GlProfileName(GlProfile profile);

class GlContext {
  public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
};

// Creates a 4.1 context of the profile and makes it current on the calling
// thread; null with a reason on failure.
using MakeContextFn = std::function<std::unique_ptr<GlContext>(GlProfile profile, std::string* error)>;

} // namespace host
