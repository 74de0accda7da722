// Text for an attached debugger, where the platform has such a channel
// (Windows hosts are debugged through it; elsewhere standard output is the
// only place shader logs go).
#pragma once

namespace ffglex {

void WriteToDebugger(const char* text);

} // namespace ffglex
