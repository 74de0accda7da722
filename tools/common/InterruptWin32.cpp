// The C runtime turns Ctrl-C into SIGINT and Ctrl-Break into SIGBREAK, on a
// thread of its own; nothing raises SIGTERM there, but its handler costs
// nothing. Ctrl-Break is also how Process::Stop asks a child of ours with a
// group of its own to end: this tool, run as one, ends as after a Ctrl-C.
#include "tools/common/Interrupt.h"

#include "tools/common/OfflineClock.h"

#include <windows.h>

#include <algorithm>
#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGBREAK, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

// No SIGCHLD: a child's exit code is read from its handle.
void ResetInheritedSignals() {}

// The handler runs on a thread of its own and wakes no sleep: short sleeps,
// the flag read between them.
void SleepUntil(std::int64_t deadlineNs) {
    for (;;) {
        const std::int64_t now = RealMonotonicNs();
        if (now >= deadlineNs || Interrupted())
            return;
        Sleep(static_cast<DWORD>(std::min<std::int64_t>(10, (deadlineNs - now) / 1000000 + 1)));
    }
}

} // namespace tools::common
