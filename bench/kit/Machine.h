// The machine a benchmark's figures come from, for the report's header. Apart
// from the report so that the report stays free of GL.
#pragma once

#include "bench/kit/Report.h"

namespace bench::kit {

// Renderer, cores this process may use and llvmpipe's thread setting
// (LP_NUM_THREADS). Needs the context current.
void DescribeMachine(BenchResult& result);

} // namespace bench::kit
