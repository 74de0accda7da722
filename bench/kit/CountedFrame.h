// One call timed with the GL calls it made counted, the way every benchmark
// measures a frame or a pass. Needs the context current and the GL call
// counter installed.
#pragma once

#include "bench/kit/GlCallCounter.h"
#include "bench/kit/Timer.h"

#include <functional>

namespace bench::kit {

struct CountedFrame {
    FrameCost cost;
    GlCalls calls;
};

// Counting is on only inside call, so the timer's own calls are not counted.
CountedFrame MeasureCounted(FrameTimer& timer, const std::function<void()>& call);

} // namespace bench::kit
