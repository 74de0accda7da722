// The Win32 side of tools::common::Process under Wine, against a small
// program of ours (ChildProgram.cpp): a command line that the C runtime and
// CommandLineToArgvW both split back into the arguments given, exit codes and
// exceptions, the last of stderr, a stall counted in whole frames, deadlines,
// the job object that ends a child when its parent ends, and where programs
// are found.
#include "tools/common/Process.h"
#include "tools/common/OfflineClock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tools::common::Process;

const std::string Child = CHILD_PROGRAM;

std::unique_ptr<Process> Start(const std::vector<std::string>& args,
                               Process::Stream in = Process::Stream::Null,
                               const std::vector<std::string>& env = {}) {
    Process::Setup setup;
    setup.args = args;
    setup.env = env;
    setup.in = in;
    setup.out = Process::Stream::Pipe;
    setup.err = Process::Stream::Pipe;
    std::string error;
    std::unique_ptr<Process> child = Process::Start(setup, &error);
    EXPECT_TRUE(child) << error;
    return child;
}

std::int64_t InSeconds(double s) {
    return tools::common::RealMonotonicNs() + static_cast<std::int64_t>(s * 1e9);
}

// Its stdout, once it has ended.
std::string Output(Process& child) {
    const std::string out = child.Output();
    EXPECT_TRUE(child.Wait(InSeconds(30)));
    return out;
}

TEST(WindowsProcess, ArgumentsReachTheChildAsGiven) {
    const std::vector<std::string> table = {
        "plain",
        "two words",
        "",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\\",
        "trailing\\",
        "trailing\\\\",
        "back\\\"quote",
        "a\\\\b\\c",
        "C:\\Program Files\\x\\",
        "\\\\server\\share\\",
        " lead",
        "trail ",
        "%PATH% ^& | < > !x!",
        "J\xC3\xBCrgen",                   // Jürgen
        "\xE6\x9D\xB1\xE4\xBA\xAC",        // 東京
        "\xF0\x9F\x8C\xA8 snow",           // a cloud with snow, beyond the BMP
        "file:Z:\\tmp\\clip \xC3\xA9.mov", // as the video is named to ffmpeg
    };
    std::vector<std::string> args = {Child, "args"};
    args.insert(args.end(), table.begin(), table.end());
    std::unique_ptr<Process> child = Start(args);
    ASSERT_TRUE(child);
    std::string expected;
    for (const std::string& a : table)
        expected += std::to_string(a.size()) + ":" + a + "\n";
    // The C runtime's argv, then CommandLineToArgvW's.
    EXPECT_EQ(Output(*child), expected + "--\n" + expected);
    EXPECT_TRUE(child->Status().Ok());
}

TEST(WindowsProcess, EnvironmentEntriesReplaceTheirNameInAnyCase) {
    SetEnvironmentVariableW(L"ZEL_PROBE", L"inherited");
    std::unique_ptr<Process> child =
        Start({Child, "env", "ZEL_PROBE"}, Process::Stream::Null, {"zel_probe=caf\xC3\xA9 au lait"});
    ASSERT_TRUE(child);
    EXPECT_EQ(Output(*child), "caf\xC3\xA9 au lait");
    child = Start({Child, "env", "ZEL_PROBE"});
    ASSERT_TRUE(child);
    EXPECT_EQ(Output(*child), "inherited");
    SetEnvironmentVariableW(L"ZEL_PROBE", nullptr);
}

TEST(WindowsProcess, ExitCodesAndExceptionsAreToldApart) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string problem;
    } rows[] = {
        {{"exit", "0"}, true, ""},
        {{"exit", "3"}, false, "child failed with exit code 3"},
        // STILL_ACTIVE's value, read after the end, is an exit code like any other.
        {{"exit", "259"}, false, "child failed with exit code 259"},
        {{"crash", "0"}, false, "child crashed with exception 0xC0000005 (access violation)"},
        {{"no-such-mode"}, false, "child failed with exit code 64"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {Child};
        args.insert(args.end(), row.args.begin(), row.args.end());
        std::unique_ptr<Process> child = Start(args);
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->Wait(InSeconds(30))) << row.problem;
        EXPECT_EQ(child->Status().Ok(), row.ok) << row.problem;
        EXPECT_EQ(tools::common::ExitProblem("child", child->Status()), row.problem);
    }
}

TEST(WindowsProcess, MessagesKeepTheLast16KiBOfStderr) {
    // 45,000 bytes of numbered lines, read while waiting.
    std::unique_ptr<Process> child = Start({Child, "stderr", "5000"});
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Wait(InSeconds(30)));
    const std::string& messages = child->Messages();
    ASSERT_EQ(messages.size(), 16384u);
    EXPECT_EQ(messages.substr(messages.size() - 18), "00004998\n00004999\n");
}

TEST(WindowsProcess, SendCountsProgressInWholeFrames) {
    const std::vector<std::uint8_t> frame(1 << 20, 0x5a);
    // A byte every 100 ms is progress, but no frame is taken in half a second.
    std::unique_ptr<Process> slow = Start({Child, "trickle"}, Process::Stream::Pipe);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->Send(frame.data(), frame.size(), 500000000), Process::Sent::Stalled);
    slow->Stop();
    EXPECT_TRUE(slow->Wait(0));

    // A reader takes every frame; the end of input ends it.
    std::unique_ptr<Process> reader = Start({Child, "drain"}, Process::Stream::Pipe);
    ASSERT_TRUE(reader);
    for (int n = 0; n < 4; ++n)
        ASSERT_EQ(reader->Send(frame.data(), frame.size(), 30000000000), Process::Sent::All) << n;
    reader->CloseInput();
    EXPECT_EQ(Output(*reader), std::to_string(4 * frame.size()) + "\n");

    // A child that has ended takes nothing.
    std::unique_ptr<Process> gone = Start({Child, "exit", "0"}, Process::Stream::Pipe);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(gone->Wait(InSeconds(30)));
    EXPECT_EQ(gone->Send(frame.data(), frame.size(), 30000000000), Process::Sent::Closed);
}

TEST(WindowsProcess, WaitGivesUpAtItsDeadlineAndKillEnds) {
    std::unique_ptr<Process> child = Start({Child, "sleep"});
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->Wait(InSeconds(0.2)));
    child->Kill();
    EXPECT_TRUE(child->Wait(0));
    EXPECT_EQ(tools::common::ExitProblem("child", child->Status()), "child failed with exit code 1");
}

// A parent that dies without a word (no destructor, no Stop) takes its child
// with it: the job object ends it when the parent's handle to the job goes.
TEST(WindowsProcess, AChildEndsWithItsParent) {
    const fs::path idFile =
        fs::temp_directory_path() / ("zel-orphan-" + std::to_string(GetCurrentProcessId()));
    fs::remove(idFile);
    std::unique_ptr<Process> parent = Start({Child, "orphan", idFile.string()});
    ASSERT_TRUE(parent);
    ASSERT_TRUE(parent->Wait(InSeconds(30)));
    EXPECT_EQ(parent->Status().code, 9) << parent->Messages();
    DWORD id = 0;
    std::ifstream(idFile) >> id;
    fs::remove(idFile);
    ASSERT_NE(id, 0u) << "the child never started";
    HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (child) {
        EXPECT_EQ(WaitForSingleObject(child, 10000), WAIT_OBJECT_0) << "the child outlived its parent";
        TerminateProcess(child, 1);
        CloseHandle(child);
    }
}

// Beside this program first, then PATH's absolute entries with the endings of
// PATHEXT that start a program; never the current folder, never a batch file.
TEST(WindowsProcess, ProgramsAreFoundBesideUsThenOnPathNeverHere) {
    const fs::path root = fs::temp_directory_path() / ("zel-find-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root);
    const fs::path here = root / "here", first = root / "first", second = root / "second dir";
    for (const fs::path& d : {here, first, second})
        fs::create_directories(d);
    wchar_t self[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const fs::path beside = fs::path(self).parent_path() / "zel-beside.exe";
    fs::copy_file(Child, here / "zel-probe.exe");
    fs::copy_file(Child, second / "zel-probe.exe");
    fs::copy_file(Child, second / "zel-beside.exe");
    fs::copy_file(Child, beside, fs::copy_options::overwrite_existing);
    std::ofstream(first / "zel-batch.bat") << "@echo off\n";
    const fs::path previous = fs::current_path();
    const std::wstring path = _wgetenv(L"PATH") ? _wgetenv(L"PATH") : L"";
    const std::wstring pathext = _wgetenv(L"PATHEXT") ? _wgetenv(L"PATHEXT") : L"";
    fs::current_path(here);
    SetEnvironmentVariableW(L"PATHEXT", L".BAT;.CMD;.EXE");
    // A relative entry and "." would both mean the current folder.
    SetEnvironmentVariableW(L"PATH",
                            (L".;here;" + first.wstring() + L";\"" + second.wstring() + L"\"").c_str());
    const struct {
        const char* program;
        std::string found;
    } rows[] = {
        {"zel-probe", (second / "zel-probe.exe").string()},
        {"zel-probe.exe", (second / "zel-probe.exe").string()},
        {"ZEL-PROBE.EXE", (second / "ZEL-PROBE.EXE").string()},
        {"zel-beside", beside.string()},
        {"zel-batch", ""},
        {"zel-missing", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tools::common::FindOnPath(row.program), row.found) << row.program;
    // A path is taken as given, with .exe added when it has no ending.
    EXPECT_EQ(tools::common::FindOnPath((here / "zel-probe").string()), (here / "zel-probe.exe").string());
    fs::current_path(previous);
    SetEnvironmentVariableW(L"PATH", path.c_str());
    SetEnvironmentVariableW(L"PATHEXT", pathext.empty() ? nullptr : pathext.c_str());
    fs::remove(beside);
    fs::remove_all(root);
}

} // namespace
