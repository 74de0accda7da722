// The probe against a module that hangs: its child is ended at the limit, the
// reason says so, and no copy of the child is left running. The limit is
// passed short here; the tools use the default.
#include "host/ModuleProbe.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>
#include <string>

namespace {

// Other running processes of this program: the probe's child is this
// program started again.
int OtherCopiesOfThisProgram() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* name = std::wcsrchr(self, L'\\') ? std::wcsrchr(self, L'\\') + 1 : self;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    int count = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != GetCurrentProcessId() && _wcsicmp(entry.szExeFile, name) == 0)
            ++count;
    CloseHandle(snapshot);
    return count;
}

TEST(ProbeHang, TheChildIsEndedAtTheLimitWithTheReason) {
    for (const char* module : {HANG_IN_LOADER, HANG_IN_CALL}) {
        std::string why;
        EXPECT_FALSE(host::ProbeModule(host::ModuleCopy::Make(module), &why, 2000)) << module;
        EXPECT_EQ(why, "the module did not finish loading in 2 s") << module;
        EXPECT_EQ(OtherCopiesOfThisProgram(), 0) << module << ": the probe's child is still running";
    }
}

} // namespace

// The probe's child is this program started again with the probe's flag.
int main(int argc, char** argv) {
    host::ServeModuleProbe(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
