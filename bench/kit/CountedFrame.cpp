#include "bench/kit/CountedFrame.h"

namespace bench::kit {

CountedFrame MeasureCounted(FrameTimer& timer, const std::function<void()>& call) {
    CountedFrame out;
    TakeGlCalls();
    out.cost = timer.Measure([&] {
        SetGlCounting(true);
        call();
        SetGlCounting(false);
    });
    out.calls = TakeGlCalls();
    return out;
}

} // namespace bench::kit
