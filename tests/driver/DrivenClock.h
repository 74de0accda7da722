// The monotonic clock as tests drive it: the engine's clock seam reads this
// value instead of std::chrono::steady_clock in the test binaries that link it.
#pragma once

#include <cstdint>

namespace testsupport {

void SetClockNs(std::int64_t ns);
void AdvanceClockNs(std::int64_t ns);

} // namespace testsupport
