// The GL entry points through GLEW, for whichever context a host made
// current: the headless contexts on either platform and a viewer's window.
#pragma once

#include <string>

namespace host {

// Loads the GL entry points through GLEW for whatever context is current.
// GLEW built for GLX reports "no GLX display" under EGL although it has loaded
// the entry points; that result counts as success when they are present.
bool LoadGLEntryPoints(std::string* error);

} // namespace host
