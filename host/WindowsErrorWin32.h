// Windows only: the system's text for an error code, for the loader and its
// pre-check alike.
#pragma once

#include <string>

namespace host {

// The system's text for a Windows error code (GetLastError), without the
// trailing line break; "error N" when it has none.
std::string WindowsErrorText(unsigned long code);

} // namespace host
