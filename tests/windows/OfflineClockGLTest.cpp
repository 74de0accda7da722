// The offline clock on Windows, seen from the loaded module: every KERNEL32
// time function the DLL imports is redirected, and the redirected entries
// answer the virtual time exactly, at 10^9 counts a second.
#include "host/Module.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OfflineClockWin32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Every KERNEL32 function that reads a wall or monotonic clock (CPU-time
// queries aside, which the Linux clock leaves real too).
const char* const TimeFunctions[] = {
    "QueryPerformanceCounter",
    "QueryPerformanceFrequency",
    "GetTickCount",
    "GetTickCount64",
    "GetSystemTimeAsFileTime",
    "GetSystemTimePreciseAsFileTime",
    "GetSystemTimeAdjustment",
    "GetSystemTime",
    "GetLocalTime",
    "QueryUnbiasedInterruptTime",
    "QueryUnbiasedInterruptTimePrecise",
    "QueryInterruptTime",
    "QueryInterruptTimePrecise",
};

// The module's KERNEL32 imports by name, with the entry each is called through.
std::map<std::string, void**> KernelImports(HMODULE module) {
    std::map<std::string, void**> imports;
    auto* base = reinterpret_cast<std::uint8_t*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         directory.VirtualAddress && d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "KERNEL32.dll") != 0)
            continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots)
            if (!IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                imports[reinterpret_cast<const char*>(
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name)] =
                    reinterpret_cast<void**>(&slots->u1.Function);
    }
    return imports;
}

class OfflineClockWin32 : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        module = host::Module::Load(ZEL_MODULE_PATH, &error);
        ASSERT_TRUE(module) << error;
        imports = KernelImports(GetModuleHandleA(ZEL_MODULE_PATH));
        ASSERT_TRUE(imports.count("QueryPerformanceCounter")) << "the import table was not read";
    }
    void TearDown() override { tools::common::StopOfflineClock(); }

    template <typename Fn> Fn Entry(const char* name) { return reinterpret_cast<Fn>(*imports.at(name)); }

    std::unique_ptr<host::Module> module;
    std::map<std::string, void**> imports;
};

TEST_F(OfflineClockWin32, EveryTimeImportOfTheModuleIsRedirected) {
    const std::vector<std::string> redirected = tools::common::RedirectedTimeFunctions();
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(ZEL_MODULE_PATH, tools::common::OfflineStartNs, &error))
        << error;
    HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
    for (const char* name : TimeFunctions) {
        if (!imports.count(name))
            continue;
        EXPECT_NE(std::find(redirected.begin(), redirected.end(), name), redirected.end())
            << "the module imports " << name << ", which the offline clock does not redirect";
        EXPECT_NE(*imports.at(name), reinterpret_cast<void*>(GetProcAddress(kernel, name)))
            << name << " still reaches KERNEL32";
    }
}

TEST_F(OfflineClockWin32, TheModuleReadsVirtualTimeInNanoseconds) {
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(ZEL_MODULE_PATH, tools::common::OfflineStartNs, &error))
        << error;
    auto counter = Entry<BOOL(WINAPI*)(LARGE_INTEGER*)>("QueryPerformanceCounter");
    auto frequency = Entry<BOOL(WINAPI*)(LARGE_INTEGER*)>("QueryPerformanceFrequency");
    LARGE_INTEGER value{};
    ASSERT_TRUE(frequency(&value));
    EXPECT_EQ(value.QuadPart, 1000000000);
    ASSERT_TRUE(counter(&value));
    EXPECT_EQ(value.QuadPart, tools::common::OfflineStartNs);

    // Frame 7 at 60 fps, 116666667 ns after the start: no 10 MHz rounding.
    const std::int64_t frame = tools::common::OfflineStartNs + 116666667;
    tools::common::SetOfflineTime(frame);
    ASSERT_TRUE(counter(&value));
    EXPECT_EQ(value.QuadPart, frame);
    if (imports.count("GetTickCount64")) {
        EXPECT_EQ(Entry<ULONGLONG(WINAPI*)()>("GetTickCount64")(), static_cast<ULONGLONG>(frame / 1000000));
    }
    if (imports.count("GetSystemTimeAsFileTime")) {
        auto fileTime = Entry<void(WINAPI*)(FILETIME*)>("GetSystemTimeAsFileTime");
        FILETIME before{}, after{};
        fileTime(&before);
        tools::common::SetOfflineTime(frame + 1000000000);
        fileTime(&after);
        const auto units = [](FILETIME t) {
            return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        EXPECT_EQ(units(after) - units(before), 10000000u);
    }

    // Stopped, the module reads the machine's clock again.
    tools::common::StopOfflineClock();
    LARGE_INTEGER real{};
    ASSERT_TRUE(counter(&value));
    QueryPerformanceCounter(&real);
    EXPECT_LE(value.QuadPart, real.QuadPart);
    EXPECT_GT(value.QuadPart, real.QuadPart - 10000000000LL);
}

TEST_F(OfflineClockWin32, TheHostKeepsTheRealClock) {
    std::string error;
    ASSERT_TRUE(tools::common::StartOfflineClock(ZEL_MODULE_PATH, tools::common::OfflineStartNs, &error))
        << error;
    const std::int64_t a = tools::common::RealMonotonicNs();
    Sleep(20);
    const std::int64_t b = tools::common::RealMonotonicNs();
    EXPECT_GE(b - a, 15000000);
}

TEST(OfflineClockWin32Start, AModuleNotLoadedIsRefused) {
    std::string error;
    EXPECT_FALSE(
        tools::common::StartOfflineClock("C:\\nowhere\\none.dll", tools::common::OfflineStartNs, &error));
    EXPECT_NE(error.find("cannot find the loaded module"), std::string::npos) << error;
}

} // namespace
