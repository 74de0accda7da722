// The pass bench's monotonic clock: the engine's clock seam answered from a
// value the bench sets, so that it decides which frames step. No GL.
#pragma once

#include <cstdint>

namespace bench {

void SetClockNs(std::int64_t ns);
std::int64_t ClockNs();

} // namespace bench
