// The C runtime turns Ctrl-C and Ctrl-Break into SIGINT on a thread of its
// own; nothing raises SIGTERM there, but its handler costs nothing.
#include "tools/common/Interrupt.h"

#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

} // namespace tools::common
