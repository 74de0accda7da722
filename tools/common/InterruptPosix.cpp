// The signals that end a run, through sigaction without SA_RESTART, so a
// blocking write, wait or sleep returns with EINTR; and the disposition a
// process inherits that would hide its children's exit statuses.
#include "tools/common/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <time.h>

namespace tools::common {

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    // The terminal closing (SIGHUP) and Ctrl-\ (SIGQUIT) end a run as Ctrl-C
    // does. A signal ignored at start stays ignored: that is how nohup asks
    // a program to outlive its terminal.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void ResetInheritedSignals() {
    // An inherited SIGCHLD ignored makes the kernel reap children itself:
    // waitpid then fails with ECHILD and no exit status is ever seen.
    std::signal(SIGCHLD, SIG_DFL);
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
