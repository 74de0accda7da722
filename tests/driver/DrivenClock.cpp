/*
 * Backs engine::MonotonicNs with one shared variable, so time stands still until a test moves it.
 */
#include "driver/DrivenClock.h"

#include "engine/Clock.h"

namespace {
std::int64_t now = 1'000'000'000;
}

namespace testsupport {
void SetClockNs(std::int64_t ns) { now = ns; }
// A negative ns turns time back.
void AdvanceClockNs(std::int64_t ns) { now += ns; }
} // namespace testsupport

namespace engine {
std::int64_t MonotonicNs() { return now; }
} // namespace engine
