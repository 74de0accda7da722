// The one monotonic clock the frame driver reads, once per frame. The module
// links the steady-clock definition; tests link their own to drive time.
#pragma once

#include <cstdint>

namespace engine {

// Nanoseconds of a clock that never goes backwards.
std::int64_t MonotonicNs();

} // namespace engine
