// SIGINT and SIGTERM through sigaction, without SA_RESTART, so a blocking
// write or wait returns with EINTR.
#include "tools/common/Interrupt.h"

#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace tools::common
