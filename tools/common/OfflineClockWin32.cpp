// The offline clock on Windows. A DLL reaches KERNEL32's time functions
// through its own import address table, so redirecting the loaded module's
// entries for them reaches the module (and the C++ and threads runtimes linked
// into it: steady_clock reads QueryPerformanceCounter) and nobody else: the
// host, Mesa and Wine keep the real clock. The counter runs at 10^9 Hz, so a
// frame time in nanoseconds passes through clock_gettime unrounded. No GL.
#include "tools/common/OfflineClockWin32.h"
#include "tools/common/OfflineClock.h"

#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace tools::common {

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;

std::atomic<bool> active{false};
std::atomic<std::int64_t> virtualNs{0};
// Virtual wall-clock time: the real system time at the start, advancing with
// the virtual clock, in FILETIME's 100 ns units.
std::int64_t startNsAtStart = 0;
std::uint64_t fileTimeAtStart = 0;

std::uint64_t VirtualFileTime() {
    return fileTimeAtStart + static_cast<std::uint64_t>((virtualNs.load() - startNsAtStart) / 100);
}

void ToFileTime(std::uint64_t value, FILETIME* time) {
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

BOOL WINAPI VirtualQueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!active.load(std::memory_order_acquire))
        return QueryPerformanceCounter(count);
    count->QuadPart = virtualNs.load(std::memory_order_acquire);
    return TRUE;
}

BOOL WINAPI VirtualQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!active.load(std::memory_order_acquire))
        return QueryPerformanceFrequency(frequency);
    frequency->QuadPart = NsPerSecond;
    return TRUE;
}

ULONGLONG WINAPI VirtualGetTickCount64() {
    if (!active.load(std::memory_order_acquire))
        return GetTickCount64();
    return static_cast<ULONGLONG>(virtualNs.load(std::memory_order_acquire) / 1000000);
}

DWORD WINAPI VirtualGetTickCount() {
    return static_cast<DWORD>(VirtualGetTickCount64());
}

void WINAPI VirtualGetSystemTimeAsFileTime(FILETIME* time) {
    if (!active.load(std::memory_order_acquire))
        return GetSystemTimeAsFileTime(time);
    ToFileTime(VirtualFileTime(), time);
}

void WINAPI VirtualGetSystemTimePreciseAsFileTime(FILETIME* time) {
    if (!active.load(std::memory_order_acquire))
        return GetSystemTimePreciseAsFileTime(time);
    ToFileTime(VirtualFileTime(), time);
}

// The threads runtime asks it for the wall clock's resolution: one FILETIME
// unit under virtual time, never adjusted.
BOOL WINAPI VirtualGetSystemTimeAdjustment(DWORD* adjustment, DWORD* increment, BOOL* disabled) {
    if (!active.load(std::memory_order_acquire))
        return GetSystemTimeAdjustment(adjustment, increment, disabled);
    *adjustment = 1;
    *increment = 1;
    *disabled = TRUE;
    return TRUE;
}

struct Redirect {
    const char* name;
    void* replacement;
};

// clang-format off
const Redirect Redirects[] = {
    {"QueryPerformanceCounter", reinterpret_cast<void*>(&VirtualQueryPerformanceCounter)},
    {"QueryPerformanceFrequency", reinterpret_cast<void*>(&VirtualQueryPerformanceFrequency)},
    {"GetTickCount64", reinterpret_cast<void*>(&VirtualGetTickCount64)},
    {"GetTickCount", reinterpret_cast<void*>(&VirtualGetTickCount)},
    {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(&VirtualGetSystemTimeAsFileTime)},
    {"GetSystemTimePreciseAsFileTime", reinterpret_cast<void*>(&VirtualGetSystemTimePreciseAsFileTime)},
    {"GetSystemTimeAdjustment", reinterpret_cast<void*>(&VirtualGetSystemTimeAdjustment)},
};
// clang-format on

const Redirect* FindRedirect(const char* name) {
    for (const Redirect& r : Redirects)
        if (std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

// Points every KERNEL32 import of the module that has a redirect at it.
bool RedirectImports(HMODULE module, std::string* error) {
    auto* base = reinterpret_cast<std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return true;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name;
         ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "KERNEL32.dll") != 0)
            continue;
        const DWORD namesAt = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const Redirect* redirect = FindRedirect(reinterpret_cast<const char*>(byName->Name));
            if (!redirect)
                continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) {
                *error = std::string("the offline clock cannot redirect the module's ") +
                         reinterpret_cast<const char*>(byName->Name);
                return false;
            }
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(redirect->replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
        }
    }
    return true;
}

} // namespace

std::vector<std::string> RedirectedTimeFunctions() {
    std::vector<std::string> names;
    for (const Redirect& r : Redirects)
        names.push_back(r.name);
    return names;
}

bool StartOfflineClock(const std::string& modulePath, std::int64_t startNs, std::string* error) {
    // The full path, as the module loader loads it.
    HMODULE module = GetModuleHandleW(host::FullPath(modulePath).c_str());
    if (!module) {
        *error = "the offline clock cannot find the loaded module";
        return false;
    }
    if (!RedirectImports(module, error))
        return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    fileTimeAtStart = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    startNsAtStart = startNs;
    virtualNs.store(startNs, std::memory_order_release);
    active.store(true, std::memory_order_release);
    return true;
}

void SetOfflineTime(std::int64_t ns) {
    virtualNs.store(ns, std::memory_order_release);
}

void StopOfflineClock() {
    active.store(false, std::memory_order_release);
}

std::int64_t RealMonotonicNs() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return CounterNs(count.QuadPart, frequency.QuadPart);
}

} // namespace tools::common
