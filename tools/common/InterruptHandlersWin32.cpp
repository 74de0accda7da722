// The C runtime turns Ctrl-C and Ctrl-Break into SIGINT on a thread of its
// own; nothing raises SIGTERM there, but its handler costs nothing.
#include "tools/common/OutputFile.h"

#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

// No SIGCHLD, and children are waited for by handle.
void ResetInheritedSignals() {}

} // namespace tools::common
