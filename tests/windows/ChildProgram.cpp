// A small Windows program that the process and video tests start: it says
// how the C runtime and CommandLineToArgvW split its command line, exits,
// crashes, sleeps, reads its stdin slowly or not at all, and, with
// ZEL_FAKE_FFMPEG set, stands in for ffmpeg.exe. The first argument picks
// what it does.
#include "tools/common/Process.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

// Each argument from the second on as "<bytes>:<UTF-8>\n", from the C
// runtime's argv, then "--\n", then the same from CommandLineToArgvW.
int PrintArguments(int argc, wchar_t** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = Utf8(argv[i]);
        std::printf("%zu:%s\n", a.size(), a.c_str());
    }
    std::printf("--\n");
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 2; split && i < count; ++i) {
        const std::string a = Utf8(split[i]);
        std::printf("%zu:%s\n", a.size(), a.c_str());
    }
    LocalFree(split);
    return 0;
}

std::string Variable(const std::string& name) {
    const std::wstring wide(name.begin(), name.end()); // our names are ASCII
    const wchar_t* value = _wgetenv(wide.c_str());
    return value ? Utf8(value) : "";
}

// Writes its id to file, then sleeps: a child that only ends when ended.
int SleepWithId(const std::string& file) {
    if (!file.empty())
        std::ofstream(file) << GetCurrentProcessId();
    Sleep(60000);
    return 0;
}

// Starts itself asleep through the tools' Process, waits until that child has
// written its id to file, then ends at once, with no destructor run: the
// job object alone can end the child now.
int Orphan(const std::string& self, const std::string& file) {
    tools::common::Process::Setup setup;
    setup.args = {self, "sleep", file};
    setup.in = tools::common::Process::Stream::Null;
    std::string error;
    std::unique_ptr<tools::common::Process> child = tools::common::Process::Start(setup, &error);
    if (!child) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (int i = 0; i < 1000 && std::ifstream(file).peek() == std::ifstream::traits_type::eof(); ++i)
        Sleep(10);
    TerminateProcess(GetCurrentProcess(), 9);
    return 9;
}

// Reads stdin to its end and says how much came.
int Drain() {
    char buffer[65536];
    size_t total = 0, n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        total += n;
    std::printf("%zu\n", total);
    return 0;
}

// A byte every 100 ms: progress, but never a whole frame in time.
int Trickle() {
    for (int i = 0; i < 600 && std::fgetc(stdin) != EOF; ++i)
        Sleep(100);
    return 0;
}

int Crash(const char* address) {
    // An address the compiler cannot see is null, so the write really faults.
    volatile int* p = reinterpret_cast<volatile int*>(std::strtoull(address, nullptr, 0));
    *p = 1;
    return 0;
}

// ffmpeg as the render tool meets it: `-encoders` lists what
// ZEL_FAKE_FFMPEG_ENCODERS names; otherwise ZEL_FAKE_FFMPEG says how it fails
// (its id goes to ZEL_FAKE_FFMPEG_ID first):
//   broken: takes every frame, writes a file that is no video, exits 0;
//   stall: takes no frame;
//   fail: takes a frame, says why on stderr, exits 1;
//   crash: takes a frame, then crashes.
int FakeFfmpeg(int argc, wchar_t** argv) {
    const std::string how = Variable("ZEL_FAKE_FFMPEG");
    for (int i = 1; i < argc; ++i)
        if (Utf8(argv[i]) == "-encoders") {
            std::printf("Encoders:\n V....D %-20s fake\n", Variable("ZEL_FAKE_FFMPEG_ENCODERS").c_str());
            return 0;
        }
    if (!Variable("ZEL_FAKE_FFMPEG_ID").empty())
        std::ofstream(Variable("ZEL_FAKE_FFMPEG_ID")) << GetCurrentProcessId();
    std::string out = Utf8(argv[argc - 1]);
    if (out.rfind("file:", 0) == 0)
        out = out.substr(5);
    std::ofstream(out, std::ios::binary) << "not a video";
    if (how == "stall")
        return SleepWithId("");
    if (how == "broken")
        return Drain();
    std::fgetc(stdin);
    if (how == "crash")
        return Crash("0");
    std::fprintf(stderr, "[fake] something went wrong\nConversion failed!\n");
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (!Variable("ZEL_FAKE_FFMPEG").empty())
        return FakeFfmpeg(argc, argv);
    const std::string mode = argc > 1 ? Utf8(argv[1]) : "";
    const std::string arg = argc > 2 ? Utf8(argv[2]) : "";
    if (mode == "args")
        return PrintArguments(argc, argv);
    if (mode == "env") {
        std::printf("%s", Variable(arg).c_str());
        return 0;
    }
    if (mode == "exit")
        return std::atoi(arg.c_str());
    if (mode == "crash")
        return Crash(arg.c_str());
    if (mode == "stderr") {
        // Bytes counted up in decimal, so that any tail shows where it was cut.
        for (int i = 0; i < std::atoi(arg.c_str()); ++i)
            std::fprintf(stderr, "%08d\n", i);
        return 0;
    }
    if (mode == "sleep")
        return SleepWithId(arg);
    if (mode == "orphan") {
        wchar_t self[MAX_PATH * 4];
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        return Orphan(Utf8(self), arg);
    }
    if (mode == "drain")
        return Drain();
    if (mode == "trickle")
        return Trickle();
    std::fprintf(stderr, "child: unknown mode '%s'\n", mode.c_str());
    return 64;
}
