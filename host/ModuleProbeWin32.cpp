// The probe on Windows: with no fork, the tool starts itself again with
// ProbeChildFlag, and main hands that run to ServeModuleProbe, which loads the
// module, describes it and unloads it. As on Linux, the child tells its
// progress through a pipe, one byte a stage, so that a crash is placed in the
// loader, the plug-in's calls or its unload.
#include "host/ModuleProbe.h"
#include "host/ModuleProbeStages.h"

#include "host/Description.h"
#include "host/Module.h"
#include "host/ModuleCheck.h"
#include "host/Plugin.h"
#include "host/WindowsTextWin32.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

constexpr char ProbeChildFlag[] = "--ffgl-host-module-probe";

void Tell(HANDLE report, ProbeStage stage) {
    const char byte = stage;
    DWORD wrote = 0;
    WriteFile(report, &byte, 1, &wrote, nullptr);
}

// Ends the child with the exception's code before the system's handler runs:
// Wine would start its debugger, Windows Error Reporting might wait.
LONG WINAPI EndByException(EXCEPTION_POINTERS* e) {
    TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// What `info` asks of a module: loaded, described (initialise, every
// parameter, deinitialise) and unloaded.
[[noreturn]] void Child(const std::shared_ptr<const ModuleCopy>& copy, HANDLE report) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndByException);
    Tell(report, ProbeStarted);
    RunProbeStages(copy, [report](ProbeStage stage) { Tell(report, stage); });
}

// Starts this program as the probe's child, its output to NUL (the module's
// own output would show twice) and report inherited. It is given the copy
// and the original, whose folder holds the DLLs beside it.
bool Start(const ModuleCopy& copy, HANDLE report, PROCESS_INFORMATION* process) {
    const std::wstring self = ThisProgram();
    if (self.empty())
        return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, OPEN_EXISTING, 0, nullptr);
    const std::wstring line = QuotedArgument(self) + L" " + Utf16(ProbeChildFlag) + L" " +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(report)) + L" " +
                              QuotedArgument(Utf16(copy.File())) + L" " +
                              QuotedArgument(Utf16(copy.Original()));
    std::vector<wchar_t> commandLine(line.begin(), line.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, process);
    if (null != INVALID_HANDLE_VALUE)
        CloseHandle(null);
    return started != 0;
}

std::string Hex(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// The last stage the child told, once every writer is gone.
char LastStage(HANDLE report) {
    char stage = 0, bytes[16];
    DWORD got = 0;
    while (ReadFile(report, bytes, sizeof bytes, &got, nullptr) && got > 0)
        stage = bytes[got - 1];
    return stage;
}

} // namespace

void ServeModuleProbe(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], ProbeChildFlag) != 0)
        return;
    // argv in UTF-8, from the UTF-16 command line the parent wrote.
    Child(ModuleCopy::Existing(argv[3], argv[4]),
          reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10))));
}

bool ProbeModule(const std::shared_ptr<const ModuleCopy>& copy, std::string* why, int limitMs) {
    if (!CheckModuleFile(copy->File(), nullptr))
        return true;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return true; // no probe; the load goes ahead as without one
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION process = {};
    const bool started = Start(*copy, writeEnd, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return true;
    }
    CloseHandle(process.hThread);
    const bool ended = WaitForSingleObject(process.hProcess, static_cast<DWORD>(limitMs)) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    const char stage = LastStage(readEnd);
    CloseHandle(readEnd);
    if (!ended) {
        *why = "the module did not finish loading in " + std::to_string(limitMs / 1000) + " s";
        return false;
    }
    // A child that never started the probe (another program linked this)
    // found nothing out.
    if (stage == 0)
        return true;
    // An exception code (0xC0000005, an access violation, say) has its two
    // top bits set; exit codes do not.
    if ((code & 0xC0000000u) == 0xC0000000u) {
        const std::string exception = "(exception " + Hex(code) + ")";
        *why = stage == ProbeStarted  ? "the module crashed the system loader " + exception
               : stage == ProbeLoaded ? "the module crashed when first called " + exception
                                      : "the module crashed when unloaded or at exit " + exception;
        return false;
    }
    // Ended before the unload without a refused load to report: abort's 3,
    // say, or the module's own ExitProcess.
    *why = EndedEarly(stage, code);
    return why->empty();
}

} // namespace host
