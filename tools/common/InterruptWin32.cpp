// The C runtime turns Ctrl-C and Ctrl-Break into SIGINT on a thread of its
// own; nothing raises SIGTERM there, but its handler costs nothing.
#include "tools/common/Interrupt.h"

#include "tools/common/OfflineClock.h"

#include <windows.h>

#include <algorithm>
#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

// No SIGCHLD, and no children here.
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
