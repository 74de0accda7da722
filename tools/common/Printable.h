// Plug-in texts shown to a person, in a terminal or in the viewer's panel:
// control characters would garble either, or move the cursor, recolour or
// retitle the terminal. Pure.
#pragma once

#include <string>

namespace tools::common {

// Every C0 control, DEL and UTF-8 encoded C1 control becomes '?';
// everything else, other UTF-8 included, is kept.
std::string Printable(const std::string& text);

} // namespace tools::common
