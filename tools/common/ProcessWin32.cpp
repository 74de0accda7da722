// CreateProcessW with a command line quoted by the C runtime's rules
// (host::QuotedArgument), never through cmd.exe. Each child starts suspended
// and goes into a job object of its own that ends it when our last handle to
// the job closes, so that ffmpeg cannot outlive us however we end. Anonymous
// pipes have no overlapped I/O: a writer thread feeds stdin, so that Send can
// give up when a frame is not taken in time, and stderr is read only as far
// as PeekNamedPipe says it holds, so that reading it never blocks.
#include "tools/common/Process.h"

#include "host/WindowsTextWin32.h"
#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cwctype>
#include <io.h>
#include <process.h>

namespace tools::common {

namespace {

// A child's last words are kept for messages; older text is dropped.
constexpr size_t MessageLimit = 16384;

void CloseIfOpen(HANDLE& handle) {
    if (handle && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = nullptr;
}

std::string LastError() {
    return host::WindowsErrorText(GetLastError());
}

// Feeds the child's stdin from a thread of its own: WriteFile on an
// anonymous pipe blocks until the child has read, however long that takes.
// Each frame is copied, so that a caller that gives up waiting may free its
// own.
class Writer {
  public:
    explicit Writer(HANDLE in) : in(in) {
        work = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        thread = CreateThread(nullptr, 0, &Writer::Run, this, 0, nullptr);
    }
    bool Started() const { return work && idle && thread; }
    bool Idle() const { return WaitForSingleObject(idle, 0) == WAIT_OBJECT_0; }
    bool Failed() const { return failed; }
    void Begin(const void* data, size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        pending.assign(bytes, bytes + size);
        ResetEvent(idle);
        SetEvent(work);
    }
    // True once the frame is written (or the write failed) within ms.
    bool WaitIdle(DWORD ms) const { return WaitForSingleObject(idle, ms) == WAIT_OBJECT_0; }
    // Ends the thread once idle and closes the pipe; false while a write is
    // still blocked, which only the child's end can release.
    bool Close(DWORD ms) {
        if (thread) {
            if (!WaitIdle(ms))
                return false;
            quit = true;
            SetEvent(work);
            WaitForSingleObject(thread, INFINITE);
        }
        CloseIfOpen(thread);
        CloseIfOpen(work);
        CloseIfOpen(idle);
        CloseIfOpen(in);
        return true;
    }
    // A write still blocked: its thread is told to give up.
    void Cancel() const {
        if (thread)
            CancelSynchronousIo(thread);
    }

  private:
    static DWORD WINAPI Run(void* self) {
        auto* w = static_cast<Writer*>(self);
        while (WaitForSingleObject(w->work, INFINITE) == WAIT_OBJECT_0 && !w->quit) {
            const std::uint8_t* p = w->pending.data();
            size_t left = w->pending.size();
            bool ok = true;
            while (left > 0 && ok) {
                DWORD n = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1 << 20));
                ok = WriteFile(w->in, p, chunk, &n, nullptr) != 0;
                p += n;
                left -= n;
            }
            w->failed = !ok;
            SetEvent(w->idle);
        }
        return 0;
    }

    HANDLE in = nullptr;
    HANDLE work = nullptr; // auto-reset: a frame waits in pending
    HANDLE idle = nullptr; // manual-reset: no write under way
    HANDLE thread = nullptr;
    std::vector<std::uint8_t> pending;
    std::atomic<bool> failed{false};
    std::atomic<bool> quit{false};
};

} // namespace

struct Process::State {
    HANDLE process = nullptr;
    HANDLE job = nullptr; // null when the system refused one: then the child alone is ended
    DWORD id = 0;
    bool ownGroup = false;
    HANDLE out = nullptr; // our ends of its stdout and stderr pipes
    HANDLE err = nullptr;
    std::unique_ptr<Writer> writer; // its stdin pipe
    bool ended = false;
    bool lost = false;

    ~State() {
        // A write blocked on a child that has not ended (no job to end it):
        // the thread and its buffer are left to the end of the process
        // rather than freed under it.
        if (writer) {
            writer->Cancel();
            if (!writer->Close(2000))
                writer.release();
        }
        CloseIfOpen(out);
        CloseIfOpen(err);
        CloseIfOpen(process);
        CloseIfOpen(job);
    }
};

Process::Process() : state(std::make_unique<State>()) {}

long ProcessId() {
    return static_cast<long>(_getpid());
}

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

const char* const ProgramPlaces = "beside ffgl-host.exe or on PATH";

namespace {

std::wstring Variable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0)
            return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

std::vector<std::wstring> Split(const std::wstring& list) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring part = list.substr(start, end - start);
        // PATH entries may be quoted, to hold a ';'.
        part.erase(std::remove(part.begin(), part.end(), L'"'), part.end());
        if (!part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && _wcsicmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The endings to try after name: none when it has one that starts a
// program, else those of PATHEXT that do, in its order.
std::vector<std::wstring> Endings(const std::wstring& name) {
    if (EndsWithNoCase(name, L".exe") || EndsWithNoCase(name, L".com"))
        return {L""};
    std::wstring pathext = Variable(L"PATHEXT");
    if (pathext.empty())
        pathext = L".COM;.EXE;.BAT;.CMD";
    std::vector<std::wstring> endings;
    for (const std::wstring& e : Split(pathext))
        if (_wcsicmp(e.c_str(), L".exe") == 0 || _wcsicmp(e.c_str(), L".com") == 0)
            endings.push_back(_wcsicmp(e.c_str(), L".exe") == 0 ? L".exe" : L".com");
    if (endings.empty())
        endings.push_back(L".exe");
    return endings;
}

// A drive or UNC path: a relative PATH entry would mean the current folder.
bool IsAbsolute(const std::wstring& path) {
    const bool drive = path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' &&
                       (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && path[1] == path[0];
    return drive || unc;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ThisProgramsFolder() {
    const std::wstring path = host::ThisProgram();
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::string FirstFile(const std::vector<std::wstring>& folders, const std::wstring& name) {
    const std::vector<std::wstring> endings = Endings(name);
    for (const std::wstring& folder : folders) {
        const bool slash = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
        for (const std::wstring& ending : endings) {
            const std::wstring candidate = folder + (folder.empty() || slash ? L"" : L"\\") + name + ending;
            if (IsFile(candidate))
                return host::Utf8(candidate);
        }
    }
    return {};
}

} // namespace

std::string FindOnPath(const std::string& program) {
    if (program.empty())
        return {};
    const std::wstring name = host::Utf16(program);
    // A path is taken as it stands, with an ending if it lacks one.
    if (name.find_first_of(L"\\/:") != std::wstring::npos)
        return FirstFile({L""}, name);
    std::vector<std::wstring> folders;
    if (const std::wstring mine = ThisProgramsFolder(); !mine.empty())
        folders.push_back(mine);
    for (const std::wstring& folder : Split(Variable(L"PATH")))
        if (IsAbsolute(folder))
            folders.push_back(folder);
    return FirstFile(folders, name);
}

namespace {

// The child's standard handles and our ends of its pipes, all closed at the
// end but for those released to the Process.
struct Streams {
    HANDLE child[3] = {nullptr, nullptr, nullptr}; // stdin, stdout, stderr; inheritable
    HANDLE ours[3] = {nullptr, nullptr, nullptr};  // the other end of each pipe
    ~Streams() {
        for (HANDLE& h : child)
            CloseIfOpen(h);
        for (HANDLE& h : ours)
            CloseIfOpen(h);
    }
};

HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!handle || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// Gives stream n (0 stdin, 1 stdout, 2 stderr) what setup asks; false with
// the reason.
bool Arrange(int n, Process::Stream stream, const std::string& file, Streams* s, std::string* error) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    switch (stream) {
    case Process::Stream::Inherit:
        s->child[n] = Inheritable(GetStdHandle(standard[n]));
        return true;
    case Process::Stream::ToStderr:
        s->child[n] = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
        return true;
    case Process::Stream::Null:
        s->child[n] = CreateFileW(L"NUL", n == 0 ? GENERIC_READ : GENERIC_WRITE, share, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
        break;
    case Process::Stream::File:
        s->child[n] =
            CreateFileW(host::Utf16(file).c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
        break;
    case Process::Stream::Pipe: {
        HANDLE read = nullptr, write = nullptr;
        if (!CreatePipe(&read, &write, &inherit, 0))
            break;
        s->child[n] = n == 0 ? read : write;
        s->ours[n] = n == 0 ? write : read;
        SetHandleInformation(s->ours[n], HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    }
    if (s->child[n] != INVALID_HANDLE_VALUE)
        return true;
    s->child[n] = nullptr;
    *error = (stream == Process::Stream::File ? "cannot open " + file : std::string("cannot make a pipe")) +
             ": " + LastError();
    return false;
}

// The inherited environment with setup's NAME=VALUE entries in place of those
// of the same name (in any case, as Windows compares them), as the
// double-NUL-terminated block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::string>& env) {
    std::vector<std::wstring> entries;
    if (wchar_t* inherited = GetEnvironmentStringsW()) {
        for (const wchar_t* e = inherited; *e; e += wcslen(e) + 1)
            entries.emplace_back(e);
        FreeEnvironmentStringsW(inherited);
    }
    // The name ends at the first '=' after its first character ("=C:=C:\").
    auto name = [](const std::wstring& e) { return e.substr(0, e.find(L'=', 1)); };
    for (const std::string& mine : env) {
        const std::wstring entry = host::Utf16(mine);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) {
                                         return _wcsicmp(name(e).c_str(), name(entry).c_str()) == 0;
                                     }),
                      entries.end());
        entries.push_back(entry);
    }
    // Sorted by name without regard to case, as the system keeps it.
    std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(name(a).c_str(), name(b).c_str()) < 0;
    });
    std::wstring block;
    for (const std::wstring& e : entries)
        block += e + L'\0';
    return block + L'\0';
}

std::wstring CommandLine(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& a : args)
        line += (line.empty() ? L"" : L" ") + host::QuotedArgument(host::Utf16(a));
    return line;
}

// Ends every process in the job when our handle closes, and lets none of
// them stop in an error box; null when the system has no job for us.
HANDLE KillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (job && !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        CloseIfOpen(job);
    return job;
}

// CreateProcessW, suspended, inheriting exactly the child's three handles.
bool Create(const std::wstring& path, std::wstring line, const std::wstring* env, const Streams& s,
            bool ownGroup, PROCESS_INFORMATION* info) {
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = s.child[0];
    startup.StartupInfo.hStdOutput = s.child[1];
    startup.StartupInfo.hStdError = s.child[2];
    std::vector<HANDLE> handles;
    for (HANDLE h : s.child)
        if (h && std::find(handles.begin(), handles.end(), h) == handles.end())
            handles.push_back(h);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::uint8_t> list(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    const bool listed =
        !handles.empty() && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr);
    if (listed)
        startup.lpAttributeList = attributes;
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0) |
                        (ownGroup ? CREATE_NEW_PROCESS_GROUP : 0);
    const BOOL created = CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                        env ? const_cast<wchar_t*>(env->c_str()) : nullptr, nullptr,
                                        &startup.StartupInfo, info);
    const DWORD code = GetLastError();
    if (listed)
        DeleteProcThreadAttributeList(attributes);
    SetLastError(code);
    return created != 0;
}

} // namespace

std::unique_ptr<Process> Process::Start(const Setup& setup, std::string* error) {
    const std::string program = setup.args.empty() ? std::string() : setup.args[0];
    const std::string path = FindOnPath(program);
    if (path.empty()) {
        const bool named = program.find_first_of("\\/:") == std::string::npos;
        *error = "cannot start " + program + ": " +
                 (named ? std::string("not found ") + ProgramPlaces : std::string("no such program"));
        return nullptr;
    }
    Streams s;
    if (!Arrange(0, setup.in, {}, &s, error) || !Arrange(1, setup.out, setup.outFile, &s, error) ||
        !Arrange(2, setup.err, setup.errFile, &s, error)) {
        *error = "cannot start " + program + ": " + *error;
        return nullptr;
    }
    const std::wstring env = setup.env.empty() ? std::wstring() : EnvironmentBlock(setup.env);
    PROCESS_INFORMATION info = {};
    if (!Create(host::Utf16(path), CommandLine(setup.args), setup.env.empty() ? nullptr : &env, s,
                setup.ownGroup, &info)) {
        *error = "cannot start " + program + ": " + LastError();
        return nullptr;
    }
    std::unique_ptr<Process> process(new Process);
    State& state = *process->state;
    state.process = info.hProcess;
    state.id = info.dwProcessId;
    state.ownGroup = setup.ownGroup;
    state.job = KillingJob();
    if (state.job && !AssignProcessToJobObject(state.job, info.hProcess))
        CloseIfOpen(state.job);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    state.out = s.ours[1];
    state.err = s.ours[2];
    s.ours[1] = s.ours[2] = nullptr;
    if (s.ours[0]) {
        state.writer = std::make_unique<Writer>(s.ours[0]);
        s.ours[0] = nullptr;
        if (!state.writer->Started()) {
            *error = "cannot start a writer for " + program + ": " + LastError();
            return nullptr; // the destructor ends the child
        }
    }
    return process;
}

Process::~Process() {
    Stop();
}

void Process::CloseInput() {
    // A write still under way keeps the pipe until the child ends.
    if (state->writer && state->writer->Close(0))
        state->writer.reset();
}

void Process::Signal(int signal) {
    if (!state->process || state->ended)
        return;
    if (signal == SIGINT || signal == SIGBREAK) {
        // Ctrl-C cannot be sent to a group: Ctrl-Break is, and programs
        // (ffmpeg, and us) take it as Ctrl-C.
        if (state->ownGroup)
            GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, state->id);
        return;
    }
    if (!state->job || !TerminateJobObject(state->job, 1))
        TerminateProcess(state->process, 1);
}

void Process::Stop() {
    CloseInput();
    if (!state->process || state->ended)
        return;
    // Only a child with a group of its own can be asked; Ctrl-Break needs a
    // console that we share with it.
    if (state->ownGroup && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, state->id) &&
        Wait(RealMonotonicNs() + 1000000000))
        return;
    Kill();
}

void Process::Kill() {
    if (!state->process || state->ended)
        return;
    Signal(SIGTERM);
    // Termination is quick; the bound only keeps a refused one from hanging us.
    WaitForSingleObject(state->process, 10000);
    state->ended = true;
    Drain();
}

void Process::Drain() {
    HANDLE& err = state->err;
    while (err) {
        DWORD available = 0;
        char buffer[4096];
        DWORD n = 0;
        // Failure here is the pipe's end: the child and whatever inherited it closed it.
        if (!PeekNamedPipe(err, nullptr, 0, nullptr, &available, nullptr)) {
            CloseIfOpen(err);
            return;
        }
        if (available == 0)
            return;
        if (!ReadFile(err, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) || n == 0) {
            CloseIfOpen(err);
            return;
        }
        messages.append(buffer, n);
        if (messages.size() > MessageLimit)
            messages.erase(0, messages.size() - MessageLimit);
    }
}

std::string Process::Output() {
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (state->out && ReadFile(state->out, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    CloseIfOpen(state->out);
    return text;
}

bool Process::Wait(std::int64_t deadlineNs) {
    while (!state->ended) {
        const std::int64_t now = RealMonotonicNs();
        // Messages do not wake a wait on the process: look every 20 ms.
        const DWORD waitMs =
            now >= deadlineNs
                ? 0
                : static_cast<DWORD>(std::min<std::int64_t>(20, (deadlineNs - now) / 1000000 + 1));
        const DWORD r = WaitForSingleObject(state->process, waitMs);
        Drain();
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) {
            state->lost = r == WAIT_FAILED;
            state->ended = true;
            break;
        }
        if (RealMonotonicNs() >= deadlineNs)
            return false;
    }
    Drain();
    return true;
}

Process::Sent Process::Send(const void* data, std::size_t size, std::int64_t stallNs) {
    Writer* writer = state->writer.get();
    if (!writer || writer->Failed())
        return Sent::Closed;
    // An earlier frame not yet taken: that one stalled.
    if (!writer->Idle())
        return Sent::Stalled;
    writer->Begin(data, size);
    // The whole frame within stallNs: progress is counted in frames taken.
    const std::int64_t startNs = RealMonotonicNs();
    for (;;) {
        if (writer->WaitIdle(20))
            return writer->Failed() ? Sent::Closed : Sent::All;
        Drain();
        if (Interrupted())
            return Sent::Interrupted;
        if (RealMonotonicNs() - startNs >= stallNs)
            return Sent::Stalled;
    }
}

std::string SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "Interrupt";
    case SIGTERM:
        return "Terminated";
    case SIGBREAK:
        return "Ctrl-Break";
    case SIGABRT:
        return "Aborted";
    default:
        return "signal " + std::to_string(signal);
    }
}

namespace {

// How an unhandled exception ends a Windows program: its code as the exit
// code, an NTSTATUS of error severity (0xC...), or a breakpoint.
bool IsException(DWORD code) {
    return (code & 0xF0000000u) == 0xC0000000u || code == 0x80000003u;
}

} // namespace

ExitStatus Process::Status() const {
    ExitStatus s;
    DWORD code = 0;
    if (state->lost || !state->process || !GetExitCodeProcess(state->process, &code)) {
        s.lost = ECHILD;
        return s;
    }
    if (IsException(code)) {
        s.exception = code;
        return s;
    }
    s.exited = true;
    s.code = static_cast<int>(code);
    return s;
}

} // namespace tools::common
