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

// One piece of GL state as text ("GL_BLEND" "enabled"), and the value the FFGL
// contract has a plug-in reset it to, if any: a plug-in may leave such a piece
// either as it found it or at that value; every other piece as found.
struct GlStateItem {
    std::string what;
    std::string value;
    std::optional<std::string> reset;
};
using GlSnapshot = std::vector<GlStateItem>;

// Everything CheckDefaultGlState reads, plus what the contract leaves open
// (scissor box, sRGB writes, point sprite origin, pixel store, samplers on
// every unit). Neither the
// framebuffer bindings nor the viewport are in it: a frame leaves the host's
// framebuffer and the viewport the plug-in was given.
GlSnapshot TakeGlSnapshot();

// One line per piece of now that is neither its value in entry nor its reset
// value. Both must come from the same context.
std::vector<std::string> CompareGlSnapshots(const GlSnapshot& entry, const GlSnapshot& now);

// One integer of GL state (glGetIntegerv), and a binding query as the object
// name it gives. The module side has its own (ffgl/GlQuery.h).
int GlInteger(unsigned int query);
unsigned int GlBinding(unsigned int query);

} // namespace host
