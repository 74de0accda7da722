// The probe on Linux: fork, and in the child load the module, describe it and
// unload it. The child tells its progress through a pipe, one byte a stage,
// so that a crash is placed in the loader, the plug-in's calls or its unload.
#include "host/ModuleProbe.h"
#include "host/ModuleProbeStages.h"

#include "host/Description.h"
#include "host/Module.h"
#include "host/ModuleCheck.h"
#include "host/Plugin.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// A module's constructors may take a while; far more than this is a hang.
constexpr int LoadLimitMs = 30000;

void Tell(int report, ProbeStage stage) {
    const char byte = stage;
    (void)!write(report, &byte, 1);
}

// What `info` asks of a module: loaded, described (initialise, every
// parameter, deinitialise) and unloaded.
[[noreturn]] void Child(const std::shared_ptr<const ModuleCopy>& copy, int report) {
    // A crash must end the child by its signal, whatever handler the tool
    // has (a sanitizer's reports and exits 1, which reads as a plain failure).
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP})
        signal(s, SIG_DFL);
    // The module's own output would show twice: here and in the real load.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    RunProbeStages(copy, [report](ProbeStage stage) { Tell(report, stage); });
}

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

enum class Wait { Ended, TimedOut, Lost };

// Waits for the child, reading its stages, against the clock: once the child
// has closed its end, poll returns at once, so counting its rounds would
// take a slow exit (a leak checker's, say) for a hang.
Wait Await(pid_t child, int report, char* stage, int* status) {
    const std::int64_t deadline = NowMs() + LoadLimitMs;
    bool open = true;
    for (;;) {
        char byte = 0;
        ssize_t got = 0;
        while ((got = read(report, &byte, 1)) == 1)
            *stage = byte;
        if (got == 0)
            open = false;
        const pid_t r = waitpid(child, status, WNOHANG);
        if (r == child) {
            while (read(report, &byte, 1) == 1)
                *stage = byte;
            return Wait::Ended;
        }
        if (r < 0 && errno != EINTR)
            return Wait::Lost; // reaped elsewhere: its status is gone
        if (NowMs() >= deadline)
            return Wait::TimedOut;
        if (open) {
            pollfd p{report, POLLIN, 0};
            poll(&p, 1, 10);
        } else {
            const timespec pause{0, 2000000};
            nanosleep(&pause, nullptr);
        }
    }
}

} // namespace

void ServeModuleProbe(int, char**) {
    // The child is a fork of the tool; no run of its own.
}

bool ProbeModule(const std::shared_ptr<const ModuleCopy>& copy, std::string* why) {
    const std::string& path = copy->File();
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    if (!CheckModuleFile(file, nullptr))
        return true;
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return true; // no probe; the load goes ahead as without one
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        Child(copy, pipe[1]);
    }
    close(pipe[1]);
    if (child < 0) {
        close(pipe[0]);
        return true;
    }
    char stage = 0;
    int status = 0;
    const Wait wait = Await(child, pipe[0], &stage, &status);
    close(pipe[0]);
    if (wait == Wait::Lost)
        return true; // nothing learned; the load goes ahead as without a probe
    if (wait == Wait::TimedOut) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        *why = "the module did not finish loading in " + std::to_string(LoadLimitMs / 1000) + " s";
        return false;
    }
    if (WIFSIGNALED(status)) {
        const int s = WTERMSIG(status);
        const std::string signal = std::to_string(s) + ", " + strsignal(s);
        *why = stage == 0             ? "the module crashed the system loader (signal " + signal + ")"
               : stage == ProbeLoaded ? "the module crashed when first called (signal " + signal + ")"
                                      : "the module crashed when unloaded or at exit (signal " + signal + ")";
        return false;
    }
    // 0: fine; 1: the load failed in a way the real one reports. Anything
    // else is the loader ending the process (ld.so's "Inconsistency
    // detected" exits 127), which would end the tool.
    // After the unload, the exit's own status (a leak checker's, say) is not
    // the module's.
    if (WIFEXITED(status) && WEXITSTATUS(status) > 1 && stage != ProbeUnloaded) {
        *why = "the module made the system loader exit with status " + std::to_string(WEXITSTATUS(status));
        return false;
    }
    return true;
}

} // namespace host
