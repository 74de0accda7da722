// The flag itself, written by the handler and read by the loops.
#include "tools/common/Interrupt.h"

#include <csignal>

namespace tools::common {

namespace {

volatile std::sig_atomic_t caught = 0;

} // namespace

void OnInterrupt(int signal) {
    caught = signal;
}

bool Interrupted() {
    return caught != 0;
}

int InterruptExitCode() {
    return caught != 0 ? 128 + caught : 0;
}

} // namespace tools::common
