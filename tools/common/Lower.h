// Names compared the way a person types them: ASCII case folded, nothing
// else changed (no locale, so "I" is "i" everywhere). Pure.
#pragma once

#include <string>

namespace tools::common {

std::string Lower(std::string text);

// a and b equal once both are lower case.
bool SameIgnoringCase(const std::string& a, const std::string& b);

} // namespace tools::common
