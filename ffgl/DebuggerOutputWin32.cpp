#include "ffgl/DebuggerOutput.h"

#include <windows.h>

namespace ffglex {

void WriteToDebugger(const char* text) {
    OutputDebugStringA(text);
}

} // namespace ffglex
