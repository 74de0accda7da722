// SIGINT and SIGTERM through sigaction, without SA_RESTART, so a blocking
// write, wait or sleep returns with EINTR.
#include "tools/common/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <time.h>

namespace tools::common {

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void SleepUntil(std::int64_t deadlineNs) {
    // Real time straight from the kernel: sleeping never meets the offline clock.
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR && !Interrupted()) {
    }
}

} // namespace tools::common
