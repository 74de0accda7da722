// The shipped clock: std::chrono::steady_clock. Kept out of the engine library
// so that tests can link a driven clock in its place.
#include "engine/Clock.h"

#include <chrono>

namespace engine {

std::int64_t MonotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace engine
