// A stand-in plug-in module for the offline clock test: reads the clocks the
// way a plug-in does, directly and through std::chrono::steady_clock. No GL.
#include <chrono>
#include <cstdint>
#include <time.h>

namespace {

std::int64_t Read(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int64_t ProbeSteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

extern "C" __attribute__((visibility("default"))) std::int64_t ProbeClockNs(int id) {
    return Read(static_cast<clockid_t>(id));
}
