#include "ffgl/DebuggerOutput.h"

namespace ffglex {

// No debugger channel on POSIX systems.
void WriteToDebugger(const char*) {}

} // namespace ffglex
