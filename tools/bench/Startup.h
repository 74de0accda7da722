// What bench measures beside the frames: the start-up of an instance (make,
// first frame, resize, free, and a trivial program's compile and link on the
// same context), and the cadence of steps under a host's jittered frame
// intervals, through the offline clock. Needs the bench's context current,
// the offline clock started and the GL call counter installed.
#pragma once

#include "bench/kit/Report.h"
#include "host/Plugin.h"

#include <cstdint>

namespace tools::bench {

// virtualNs is the offline clock's time, moved on as frames are taken.
void MeasureStartup(const host::Plugin& plugin, std::int64_t& virtualNs, bool quick,
                    ::bench::kit::BenchResult& result);
void MeasureCadence(const host::Plugin& plugin, std::int64_t& virtualNs, bool quick,
                    ::bench::kit::BenchResult& result);

} // namespace tools::bench
