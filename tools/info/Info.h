// ffgl-host info: identity, capabilities and parameters of a plug-in.
#pragma once

#include "tools/common/Command.h"

namespace tools::info {

common::Command AddInfo(CLI::App& parent);

} // namespace tools::info
