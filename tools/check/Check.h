// ffgl-host check PATH: the habits of real hosts run on any FFGL source or
// effect plug-in, one row per habit: held, failed with what was measured, or
// not applicable.
#pragma once

#include "tools/common/Command.h"

namespace tools::check {

common::Command AddCheck(CLI::App& app);

} // namespace tools::check
