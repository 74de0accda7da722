// clock_gettime, defined here and exported from the executable, comes before
// the C library's in every lookup, so the module and libstdc++ bind to it
// without any change to the plug-in. It tells callers apart by their return
// address: the executable code of the loaded module and of the C++ runtime
// (whose steady_clock::now calls clock_gettime) get virtual time, the rest
// (Mesa, the host) the real clock. No GL; the globals mirror the C library's.
#include "tools/common/OfflineClock.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace {

using ClockFn = int (*)(clockid_t, timespec*);

struct Span {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Code of the module and of the C++ runtime. Written only while stopped and
// published by the release store of `active`; clock_gettime may run on any
// thread (Mesa's included), so readers go through the acquire load.
constexpr int MaxSpans = 32;
Span spans[MaxSpans];
int spanCount = 0;
std::atomic<bool> active{false};
std::atomic<std::int64_t> virtualNs{0};
std::atomic<ClockFn> realClock{nullptr};

int SyscallClock(clockid_t id, timespec* ts) {
    return static_cast<int>(syscall(SYS_clock_gettime, id, ts));
}

ClockFn RealClock() {
    ClockFn fn = realClock.load(std::memory_order_acquire);
    if (!fn) {
        // RTLD_NEXT from the executable: the C library (or a sanitizer's
        // interceptor in front of it). The system call is the last resort.
        void* next = dlsym(RTLD_NEXT, "clock_gettime");
        fn = next && next != reinterpret_cast<void*>(&::clock_gettime) ? reinterpret_cast<ClockFn>(next)
                                                                       : SyscallClock;
        realClock.store(fn, std::memory_order_release);
    }
    return fn;
}

bool FromVirtualCaller(std::uintptr_t caller) {
    for (int i = 0; i < spanCount; ++i)
        if (caller >= spans[i].begin && caller < spans[i].end)
            return true;
    return false;
}

struct Search {
    std::uintptr_t inside = 0;
    bool found = false;
};

// Adds the executable segments of the object whose segments hold `inside`.
int AddObjectCode(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + p.p_vaddr;
        if (p.p_type == PT_LOAD && search->inside >= begin && search->inside < begin + p.p_memsz)
            holds = true;
    }
    if (!holds)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && spanCount < MaxSpans; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type == PT_LOAD && (p.p_flags & PF_X)) {
            const std::uintptr_t begin = info->dlpi_addr + p.p_vaddr;
            spans[spanCount++] = {begin, begin + p.p_memsz};
        }
    }
    search->found = true;
    return 1;
}

bool AddObjectCode(std::uintptr_t inside) {
    Search search;
    search.inside = inside;
    dl_iterate_phdr(AddObjectCode, &search);
    return search.found;
}

// An address inside the already loaded module: its dynamic section.
std::uintptr_t ModuleAddress(const std::string& path) {
    // The same file name rule as the module loader's.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return 0;
    link_map* map = nullptr;
    std::uintptr_t address = 0;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        address = reinterpret_cast<std::uintptr_t>(map->l_ld);
    dlclose(handle);
    return address;
}

std::uintptr_t SteadyClockAddress() {
    // By name, so that the runtime's own code is found, not a stub in ours.
    if (void* now = dlsym(RTLD_DEFAULT, "_ZNSt6chrono3_V212steady_clock3nowEv"))
        return reinterpret_cast<std::uintptr_t>(now);
    return reinterpret_cast<std::uintptr_t>(&std::chrono::steady_clock::now);
}

void Publish(std::int64_t ns) {
    virtualNs.store(ns, std::memory_order_relaxed);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t id, timespec* ts) noexcept {
    if (id == CLOCK_MONOTONIC && active.load(std::memory_order_acquire)) {
        const auto caller =
            reinterpret_cast<std::uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)));
        if (FromVirtualCaller(caller)) {
            const std::int64_t ns = virtualNs.load(std::memory_order_relaxed);
            std::int64_t seconds = ns / 1000000000;
            std::int64_t rest = ns % 1000000000;
            if (rest < 0) {
                rest += 1000000000;
                seconds -= 1;
            }
            ts->tv_sec = static_cast<time_t>(seconds);
            ts->tv_nsec = static_cast<long>(rest);
            return 0;
        }
    }
    return RealClock()(id, ts);
}

namespace tools::common {

bool StartOfflineClock(const std::string& modulePath, std::int64_t startNs, std::string* error) {
    StopOfflineClock();
    if (dlsym(RTLD_DEFAULT, "clock_gettime") != reinterpret_cast<void*>(&::clock_gettime)) {
        *error = "the offline clock is not in effect: this program does not export clock_gettime "
                 "(link it with OfflineClock.exports as its dynamic list, or -rdynamic)";
        return false;
    }
    spanCount = 0;
    const std::uintptr_t module = ModuleAddress(modulePath);
    if (!module || !AddObjectCode(module)) {
        *error = "the offline clock cannot find the loaded module";
        return false;
    }
    if (!AddObjectCode(SteadyClockAddress())) {
        spanCount = 0;
        *error = "the offline clock cannot find the C++ runtime's steady clock";
        return false;
    }
    // The runtime reads through our clock_gettime only if it binds to it.
    Publish(startNs);
    active.store(true, std::memory_order_release);
    const auto seen = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    if (seen.count() != startNs) {
        StopOfflineClock();
        *error = "the offline clock is not in effect: the C++ runtime's steady clock does not reach it";
        return false;
    }
    return true;
}

void SetOfflineTime(std::int64_t ns) {
    Publish(ns);
}

void StopOfflineClock() {
    active.store(false, std::memory_order_release);
}

std::int64_t RealMonotonicNs() {
    timespec ts{};
    RealClock()(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace tools::common
