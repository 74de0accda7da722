// The check a strict FFGL host makes around InitGL, ProcessOpenGL and DeInitGL:
// is the current context still in OpenGL's default state? Reads state only;
// needs a current context and leaves every binding as it found it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// One readable line per deviation; empty when the state is the default.
// The framebuffer is what a frame leaves bound: when expectedFramebuffer is
// given, the draw and read bindings must both be it; otherwise neither is
// checked. The viewport is never checked.
std::vector<std::string> CheckDefaultGlState(std::optional<unsigned int> expectedFramebuffer = std::nullopt);

// One integer of GL state (glGetIntegerv), and a binding query as the object
// name it gives. The module side has its own (ffgl/GlQuery.h).
int GlInteger(unsigned int query);
unsigned int GlBinding(unsigned int query);

} // namespace host
