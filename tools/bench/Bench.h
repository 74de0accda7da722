// ffgl-host bench: frame costs against reference passes, with GL call counts.
#pragma once

#include "tools/common/Command.h"

namespace tools::bench {

common::Command AddBench(CLI::App& parent);

} // namespace tools::bench
