// Ctrl-C and SIGTERM as a flag the writing loops poll, instead of a kill: a
// command stops, removes its temporary files and exits 130 or 143. The
// handlers are one file per platform (InterruptPosix.cpp, InterruptWin32.cpp).
#pragma once

#include <cstdint>

namespace tools::common {

// Makes SIGINT and SIGTERM set the flag instead of killing the process.
// Installed without SA_RESTART where there is one: a blocking write or wait
// returns with EINTR.
void InstallInterruptHandlers();
// The handler it installs.
extern "C" void OnInterrupt(int signal);
bool Interrupted();
// 130 after SIGINT, 143 after SIGTERM (128 + the signal), 0 when none came.
int InterruptExitCode();

// Sleeps until the real monotonic clock (RealMonotonicNs) reaches
// deadlineNs, or until a SIGINT or SIGTERM comes.
void SleepUntil(std::int64_t deadlineNs);

} // namespace tools::common
