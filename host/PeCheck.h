// Checks a module file before the Windows loader maps it, the counterpart of
// the ELF check on Linux: a truncated copy, a 32-bit or ARM DLL, a program
// instead of a library or a pipe get a reason, not the loader's guess.
#pragma once

#include <string>

namespace host {

// True when path is a regular file holding a DLL for this machine whose
// headers and sections all lie inside the file. Otherwise false with the
// reason in *why (no path in it).
bool CheckPeModule(const std::string& path, std::string* why);

// True when address, found by GetProcAddress, lies in executable code of its
// module. An exported variable of the right name would be "called" into its
// bytes.
bool IsFunctionAddress(const void* address);

// The system's text for a Windows error code (GetLastError), without the
// trailing line break; "error N" when it has none.
std::string WindowsErrorText(unsigned long code);

} // namespace host
