// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT as a flag the writing loops poll,
// instead of a kill: a command stops, removes its temporary files and exits
// 128 + the signal. The handlers are one file per platform (InterruptPosix.cpp,
// InterruptWin32.cpp).
#pragma once

#include <cstdint>

namespace tools::common {

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT (Windows: SIGINT, SIGBREAK and
// SIGTERM) set the flag instead of killing the process; one ignored at start
// is left ignored. Installed without
// SA_RESTART where there is one: a blocking write or wait returns with EINTR.
void InstallInterruptHandlers();
// At start: SIGCHLD back to its default, so that children's exit statuses
// can be waited for whatever the parent process left ignored.
void ResetInheritedSignals();
// The handler it installs.
extern "C" void OnInterrupt(int signal);
bool Interrupted();
// 128 + the signal that came (130 after SIGINT, 143 after SIGTERM), 0 when none came.
int InterruptExitCode();

// Sleeps until the real monotonic clock (RealMonotonicNs) reaches
// deadlineNs, or until a SIGINT or SIGTERM comes.
void SleepUntil(std::int64_t deadlineNs);

} // namespace tools::common
