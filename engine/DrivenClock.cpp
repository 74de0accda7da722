// One thread; the value moves only when the caller says.
#include "engine/DrivenClock.h"

#include "engine/Clock.h"

namespace engine {

namespace {
std::int64_t drivenNs = 0;
} // namespace

void SetDrivenClockNs(std::int64_t ns) {
    drivenNs = ns;
}
// Wraps in unsigned arithmetic rather than overflow, so any 64-bit reading
// can come up (the fuzzer moves it by arbitrary amounts).
void AdvanceDrivenClockNs(std::int64_t ns) {
    drivenNs =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(drivenNs) + static_cast<std::uint64_t>(ns));
}
std::int64_t MonotonicNs() {
    return drivenNs;
}

} // namespace engine
