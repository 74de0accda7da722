// Counts the OpenGL calls made in this process while counting is on, by name:
// GLEW's function pointers are swapped for counting hooks, and the GL 1.x entry
// points that modules call directly are interposed by this executable (which
// must export them: link with GlCalls.exports, ZEL_GL_CALLS_EXPORTS, as its
// dynamic list). One GL thread; no GL call of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench::kit {

// Points GLEW's function pointers at the counting hooks. glewInit (the host's
// or a module's) puts the plain pointers back, so call it again after any
// glewInit; repeating it is harmless. Needs GLEW loaded.
void InstallGlCallCounter();

// The GL 1.x entry points that a module loaded into this process would take
// from libGL, not from the counter, because the executable does not export
// them; empty when all are counted.
std::vector<std::string> CoreCallsNotInterposed();

// Only calls made while counting is on are counted; it starts off.
void SetGlCounting(bool on);

struct GlCalls {
    std::uint64_t total = 0;
    // Only the functions that were called, with "gl" prefixed names.
    std::map<std::string, std::uint64_t> byName;
    // Vertices drawn by glDrawArrays(GL_POINTS, ...).
    std::uint64_t points = 0;

    std::uint64_t Of(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? 0 : it->second;
    }
};

// The calls counted since the last take; the counts start again from zero.
GlCalls TakeGlCalls();

} // namespace bench::kit
