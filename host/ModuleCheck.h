// Checks a module file before the platform's loader maps it, one file per
// format: ELF on Linux (ModuleCheckLinux.cpp), PE on Windows
// (ModuleCheckWin32.cpp). A loader trusts what the file says: a truncated
// copy makes it map pages past the end (SIGBUS on first touch), a FIFO makes
// it block forever on open, a 32-bit or ARM library or a program instead of a
// library gets the loader's guess instead of a reason.
#pragma once

#include <string>

namespace host {

// True when path is a regular file holding a library for this machine whose
// headers and loadable parts all lie inside the file. Otherwise false with
// the reason in *why (no path in it).
bool CheckModuleFile(const std::string& path, std::string* why);

// True when address, found by the loader (dlsym, GetProcAddress), lies in
// code of its module (on Linux a function symbol in an executable load
// segment): a data symbol of the right name, or one typed a function in a
// data section, would be "called" into its bytes.
bool IsCodeAddress(const void* address);

} // namespace host
