// posix_spawn with file actions, our pipe ends close-on-exec and
// non-blocking, every wait through poll or waitpid(WNOHANG) against a
// deadline. SIGPIPE is ignored while sending: a child that has gone shows up
// as a failed write, not as the end of us.
#include "tools/common/Process.h"

#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tools::common {

namespace {

// A child starts with every signal at its default disposition, whatever this
// process ignores (nohup's SIGHUP, SIGPIPE while it writes to a child).
void DefaultSignalsInChild(posix_spawnattr_t* attributes) {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(attributes, &all);
    short flags = 0;
    posix_spawnattr_getflags(attributes, &flags);
    posix_spawnattr_setflags(attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF));
}

// A child's last words are kept for messages; older text is dropped.
constexpr size_t MessageLimit = 16384;

std::vector<std::string> Environment(const std::vector<std::string>& env) {
    std::vector<std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& mine : env) {
            const size_t name = mine.find('=') + 1;
            replaced = replaced || entry.compare(0, name, mine, 0, name) == 0;
        }
        if (!replaced)
            merged.push_back(entry);
    }
    merged.insert(merged.end(), env.begin(), env.end());
    return merged;
}

// posix_spawn's vectors over texts, which must outlive them.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0)
            close(fds[i]);
}

// The file action that gives the child's stream fd what setup asks; the
// child's end of a pipe is pipeEnd.
void Arrange(posix_spawn_file_actions_t* actions, int fd, Process::Stream stream, const std::string& file,
             int pipeEnd) {
    switch (stream) {
    case Process::Stream::Inherit:
        break;
    case Process::Stream::Null:
        posix_spawn_file_actions_addopen(actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY,
                                         0);
        break;
    case Process::Stream::Pipe:
        // dup2 clears close-on-exec on the copy; the originals close at exec.
        posix_spawn_file_actions_adddup2(actions, pipeEnd, fd);
        break;
    case Process::Stream::File:
        posix_spawn_file_actions_addopen(actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case Process::Stream::ToStderr:
        posix_spawn_file_actions_adddup2(actions, STDERR_FILENO, fd);
        break;
    }
}

} // namespace

long ProcessId() {
    return static_cast<long>(getpid());
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

const char* const ProgramPlaces = "on PATH";

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty())
        return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

struct Process::State {
    pid_t pid = -1;
    bool ownGroup = false;
    int inFd = -1;
    int outFd = -1;
    int errFd = -1;
    int status = 0;
    int lostErrno = 0;
    bool ended = false;
};

Process::Process() : state(std::make_unique<State>()) {}

std::unique_ptr<Process> Process::Start(const Setup& setup, std::string* error) {
    const std::string program = setup.args.empty() ? std::string() : setup.args[0];
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((setup.in == Stream::Pipe && pipe2(in, O_CLOEXEC) != 0) ||
        (setup.out == Stream::Pipe && pipe2(out, O_CLOEXEC) != 0) ||
        (setup.err == Stream::Pipe && pipe2(err, O_CLOEXEC) != 0)) {
        *error = "cannot make a pipe for " + program + ": " + std::strerror(errno);
        CloseBoth(in), CloseBoth(out), CloseBoth(err);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Arrange(&actions, STDIN_FILENO, setup.in, {}, in[0]);
    Arrange(&actions, STDOUT_FILENO, setup.out, setup.outFile, out[1]);
    Arrange(&actions, STDERR_FILENO, setup.err, setup.errFile, err[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (setup.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    DefaultSignalsInChild(&attributes);
    std::vector<std::string> args = setup.args;
    std::vector<std::string> env = Environment(setup.env);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    const int rc =
        args.empty() ? ENOENT : posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends are the child's now.
    const int ours[3] = {in[1], out[0], err[0]};
    for (int fd : {in[0], out[1], err[1]})
        if (fd >= 0)
            close(fd);
    if (rc != 0) {
        for (int fd : ours)
            if (fd >= 0)
                close(fd);
        *error = "cannot start " + program + ": " + std::strerror(rc);
        return nullptr;
    }
    std::unique_ptr<Process> process(new Process);
    State& state = *process->state;
    state.pid = pid;
    state.ownGroup = setup.ownGroup;
    state.inFd = ours[0];
    state.outFd = ours[1];
    state.errFd = ours[2];
    for (int fd : {state.inFd, state.errFd})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return process;
}

Process::~Process() {
    Stop();
    for (int fd : {state->inFd, state->outFd, state->errFd})
        if (fd >= 0)
            close(fd);
}

void Process::CloseInput() {
    if (state->inFd >= 0)
        close(state->inFd);
    state->inFd = -1;
}

void Process::Signal(int signal) {
    if (state->pid > 0 && !state->ended)
        kill(state->ownGroup ? -state->pid : state->pid, signal);
}

void Process::Stop() {
    CloseInput();
    if (state->pid < 0 || state->ended)
        return;
    // The whole group, when it has one: whatever the child started goes with it.
    Signal(SIGTERM);
    if (!Wait(RealMonotonicNs() + 1000000000))
        Kill();
}

void Process::Kill() {
    if (state->pid < 0 || state->ended)
        return;
    Signal(SIGKILL);
    while (waitpid(state->pid, &state->status, 0) < 0 && errno == EINTR) {
    }
    state->ended = true;
}

void Process::Drain() {
    if (state->errFd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(state->errFd, buffer, sizeof buffer);
        if (n > 0) {
            messages.append(buffer, static_cast<size_t>(n));
            if (messages.size() > MessageLimit)
                messages.erase(0, messages.size() - MessageLimit);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            close(state->errFd);
            state->errFd = -1;
        }
        return;
    }
}

std::string Process::Output() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (state->outFd >= 0 && (n = read(state->outFd, buffer, sizeof buffer)) != 0) {
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    return text;
}

bool Process::Wait(std::int64_t deadlineNs) {
    while (!state->ended) {
        const pid_t r = waitpid(state->pid, &state->status, WNOHANG);
        if (r == state->pid) {
            state->ended = true;
            break;
        }
        if (r < 0 && errno != EINTR) {
            // Not ours any more (ECHILD: reaped by someone else): nothing
            // left to wait for, and no status to trust.
            state->lostErrno = errno;
            state->ended = true;
            break;
        }
        const std::int64_t now = RealMonotonicNs();
        if (now >= deadlineNs)
            return false;
        // Messages wake us; otherwise look again every 20 ms.
        pollfd p{state->errFd, POLLIN, 0};
        const int waitMs = static_cast<int>(std::min<std::int64_t>(20, (deadlineNs - now) / 1000000 + 1));
        if (state->errFd >= 0)
            poll(&p, 1, waitMs);
        else
            usleep(static_cast<useconds_t>(waitMs) * 1000);
        Drain();
    }
    Drain();
    return true;
}

Process::Sent Process::Send(const void* data, std::size_t size, std::int64_t stallNs) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The whole of data within stallNs: progress is counted in what the child
    // accepts whole (a frame), so one that takes a byte now and then stalls too.
    const std::int64_t startNs = RealMonotonicNs();
    Sent sent = Sent::All;
    while (size > 0 && sent == Sent::All) {
        if (state->inFd < 0)
            return Sent::Closed;
        const ssize_t n = write(state->inFd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (Interrupted())
                sent = Sent::Interrupted;
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            sent = Sent::Closed;
            continue;
        }
        const std::int64_t waited = RealMonotonicNs() - startNs;
        if (waited >= stallNs) {
            sent = Sent::Stalled;
            continue;
        }
        pollfd fds[2] = {{state->inFd, POLLOUT, 0}, {state->errFd, POLLIN, 0}};
        const int waitMs = static_cast<int>(std::min<std::int64_t>(1000, (stallNs - waited) / 1000000 + 1));
        if (poll(fds, state->errFd >= 0 ? 2 : 1, waitMs) < 0 && errno == EINTR && Interrupted())
            sent = Sent::Interrupted;
        Drain();
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return sent;
}

std::string SignalName(int signal) {
    return strsignal(signal);
}

ExitStatus Process::Status() const {
    ExitStatus s;
    if (state->lostErrno != 0) {
        s.lost = state->lostErrno;
        return s;
    }
    s.exited = WIFEXITED(state->status);
    s.code = s.exited ? WEXITSTATUS(state->status) : -1;
    s.signal = WIFSIGNALED(state->status) ? WTERMSIG(state->status) : 0;
    return s;
}

} // namespace tools::common
