// The clock of the driven test module: the plug-in's own libraries with this
// definition in place of the steady clock, and one extra export through which
// the test sets the time the frame driver reads. Test builds only.
#include "engine/Clock.h"

namespace {

std::int64_t drivenNs = 0;

} // namespace

namespace engine {

std::int64_t MonotonicNs() {
    return drivenNs;
}

} // namespace engine

extern "C" __attribute__((visibility("default"))) void ZelDrivenClockSet(std::int64_t ns) {
    drivenNs = ns;
}
