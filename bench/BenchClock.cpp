// Defines engine::MonotonicNs in place of the shipped steady clock, which the
// bench does not link. One thread; the value only moves when the bench says.
#include "bench/BenchClock.h"

#include "engine/Clock.h"

namespace {

std::int64_t now = 0;

} // namespace

namespace bench {

void SetClockNs(std::int64_t ns) {
    now = ns;
}

std::int64_t ClockNs() {
    return now;
}

} // namespace bench

namespace engine {

std::int64_t MonotonicNs() {
    return now;
}

} // namespace engine
