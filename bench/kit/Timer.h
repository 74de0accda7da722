// Timing of one GL frame or pass as a benchmark sees it: host clock around the
// call, GL_TIME_ELAPSED around it, and a glFinish so that a software
// rasteriser's deferred work lands in the frame that queued it. Owns one query
// object between Create and Release; needs the context current.
#pragma once

#include <functional>

namespace bench::kit {

struct FrameCost {
    // The calling thread inside the call: what the host's render loop pays.
    double callMs = 0;
    // From the call until glFinish returned: the call and the work it queued.
    double frameMs = 0;
    // GL_TIME_ELAPSED around the call (on llvmpipe: its rasteriser's span).
    double gpuMs = 0;
    // CPU time of every thread of the process over frameMs, rasteriser
    // threads included: the work, whatever the number of cores.
    double cpuMs = 0;
};

class FrameTimer {
  public:
    FrameTimer() = default;
    // Makes no GL call: Release must have run with the context current.
    ~FrameTimer() = default;
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    bool Create();
    void Release();

    // Finishes earlier work first, so that none of it is counted here.
    FrameCost Measure(const std::function<void()>& frame);

  private:
    unsigned int query = 0;
};

// One 60 Hz frame interval: what the driven clock advances for a step frame.
constexpr long long StepIntervalNs = 16666667;

// Nanoseconds of the raw monotonic clock: no virtual clock answers for it.
long long HostClockNs();
// CPU nanoseconds of the calling thread alone.
long long ThreadCpuNs();
// Cores this process may run on (its affinity mask, as taskset sets it).
int CoresAvailable();

} // namespace bench::kit
