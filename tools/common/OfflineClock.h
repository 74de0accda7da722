// The offline clock: a virtual CLOCK_MONOTONIC for one loaded plug-in, so that
// an offline render repeats frame for frame whatever the machine's speed. The
// process defines clock_gettime itself (the executable must export it: link
// with OfflineClock.exports as its dynamic list); state is process-wide
// because the C library's is. No GL.
#pragma once

#include <cstdint>
#include <string>

namespace tools::common {

// Where offline renders start the clock: any fixed value makes them repeatable.
constexpr std::int64_t OfflineStartNs = 1000000000;

// A counter reading in ns (Windows' performance counter), split into whole
// seconds and the rest: count * 10^9 passes 2^63 after 922 s at 10 MHz. Exact
// for every count and any frequency below 9.2 GHz.
constexpr std::int64_t CounterNs(std::int64_t count, std::int64_t frequency) {
    constexpr std::int64_t NsPerSecond = 1000000000;
    return count / frequency * NsPerSecond + count % frequency * NsPerSecond / frequency;
}

// From now on, CLOCK_MONOTONIC read from inside the module at modulePath
// (already loaded) or through the C++ runtime's steady clock answers the time
// last set, starting at startNs; every other caller and clock gets the real
// one. Checks that the interposition is in effect; on failure returns false
// with the reason and changes nothing.
bool StartOfflineClock(const std::string& modulePath, std::int64_t startNs, std::string* error);

void SetOfflineTime(std::int64_t ns);

// Back to the real clock for everyone.
void StopOfflineClock();

// The machine's monotonic clock, whether or not the offline clock runs. The
// host times itself with this: std::chrono::steady_clock would read virtual
// time while the offline clock runs.
std::int64_t RealMonotonicNs();

} // namespace tools::common
