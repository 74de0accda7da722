// What the Windows offline clock redirects: the names of the KERNEL32 time
// functions whose imports by the loaded module it points at virtual time.
#pragma once

#include <string>
#include <vector>

namespace tools::common {

std::vector<std::string> RedirectedTimeFunctions();

} // namespace tools::common
