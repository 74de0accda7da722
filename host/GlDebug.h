// KHR_debug output for the current context: every message the driver reports
// as an error is kept, so tests and tools can fail on any GL error.
#pragma once

#include <string>
#include <vector>

namespace host {

// Turns synchronous debug output on for the current context and starts
// collecting messages of type error. Needs a debug context for full output.
void EnableGlDebug();

// Error messages of this thread's contexts collected since the last call,
// oldest first; clears them.
std::vector<std::string> TakeGlErrors();

} // namespace host
