// Plug-in texts shown to a person, in a terminal or in the viewer's panel:
// control characters would garble either. Pure.
#pragma once

#include <string>

namespace tools::common {

// The text with every control character (below 0x20, and 0x7f) as '?'.
std::string Printable(const std::string& text);

} // namespace tools::common
