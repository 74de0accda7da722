// Loading the GL entry points beyond 1.1 through GLEW, once per process, with
// the host's context current. The outcome is kept: a failure fails every
// later instantiation too.
#pragma once

#include <GL/glew.h>

namespace ffgl {

// glewInit's result taken at its word, except that GLEW built for GLX answers
// GLEW_ERROR_NO_GLX_DISPLAY under EGL after it has loaded the core entry
// points; that one result counts when a context is current and they are there.
bool GlewResultUsable(GLenum result, bool contextCurrent, bool entryPointsLoaded);

// Whether GLEW has every entry point beyond 1.1 that the framework and the
// engine call; reads GLEW's pointers only.
bool EntryPointsLoaded();

// True once GLEW has loaded everything the framework and engine call.
bool InitGlew();

} // namespace ffgl
