// CLOCK_MONOTONIC_RAW and the process CPU clock are read directly: an offline
// render's virtual clock answers CLOCK_MONOTONIC (and the C++ steady clock) for
// the plug-in, and the bench must keep the machine's time.
#include "bench/kit/Timer.h"

#include <GL/glew.h>

#include <ctime>
#include <sched.h>
#include <unistd.h>

namespace bench::kit {

namespace {

long long Read(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double Ms(long long ns) {
    return static_cast<double>(ns) / 1.0e6;
}

} // namespace

long long HostClockNs() {
    return Read(CLOCK_MONOTONIC_RAW);
}

long long ThreadCpuNs() {
    return Read(CLOCK_THREAD_CPUTIME_ID);
}

bool FrameTimer::Create() {
    Release();
    glGenQueries(1, &query);
    return query != 0;
}

void FrameTimer::Release() {
    if (query) {
        glDeleteQueries(1, &query);
        query = 0;
    }
}

FrameCost FrameTimer::Measure(const std::function<void()>& frame) {
    glFinish();
    glBeginQuery(GL_TIME_ELAPSED, query);
    const long long t0 = HostClockNs();
    const long long c0 = Read(CLOCK_PROCESS_CPUTIME_ID);
    frame();
    const long long t1 = HostClockNs();
    glEndQuery(GL_TIME_ELAPSED);
    glFinish();
    const long long t2 = HostClockNs();
    const long long c2 = Read(CLOCK_PROCESS_CPUTIME_ID);
    GLuint64 gpuNs = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &gpuNs);

    FrameCost cost;
    cost.callMs = Ms(t1 - t0);
    cost.frameMs = Ms(t2 - t0);
    cost.gpuMs = Ms(static_cast<long long>(gpuNs));
    cost.cpuMs = Ms(c2 - c0);
    return cost;
}

int CoresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&set);
}

} // namespace bench::kit
