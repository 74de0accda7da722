// Checks a module file before the Linux loader maps it. The dynamic loader
// trusts what the file says: a truncated copy makes it map pages past the end
// (SIGBUS on first touch), and a FIFO makes it block forever on open.
#pragma once

#include <string>

namespace host {

// True when path is a regular file holding a shared object for this machine
// whose program headers and loadable segments all lie inside the file.
// Otherwise false with the reason in *why (no path in it).
bool CheckElfModule(const std::string& path, std::string* why);

// True when address, found by dlsym, is a function symbol of its module lying
// in an executable load segment. A data symbol of the right name, or one typed
// a function in a data section, would be "called" into its bytes.
bool IsFunctionSymbol(const void* address);

} // namespace host
