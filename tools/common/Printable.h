// Text from a plug-in on its way to a terminal or the panel: control
// characters would move the cursor, recolour or retitle the terminal.
#pragma once

#include <string>

namespace tools::common {

// Every C0 control, DEL and UTF-8 encoded C1 control becomes '?';
// everything else, other UTF-8 included, is kept.
std::string Printable(const std::string& text);

} // namespace tools::common
