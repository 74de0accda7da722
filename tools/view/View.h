// ffgl-host view: the live preview window.
#pragma once

#include "tools/common/Command.h"

namespace tools::view {

common::Command AddView(CLI::App& parent);

} // namespace tools::view
