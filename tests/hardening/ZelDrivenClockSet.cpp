// The one extra export of the driven test module: the plug-in's own libraries
// linked with the driven clock in place of the steady clock, and this entry
// through which the test sets the time the frame driver reads. Test builds only.
#include "engine/DrivenClock.h"

extern "C" __attribute__((visibility("default"))) void ZelDrivenClockSet(std::int64_t ns) {
    engine::SetDrivenClockNs(ns);
}
