// The signals that end a run, through sigaction without SA_RESTART, so a
// blocking write or wait returns with EINTR; and the dispositions a process
// inherits that would mislead it or its children.
#include "tools/common/ChildSignals.h"
#include "tools/common/OutputFile.h"

#include <csignal>

namespace tools::common {

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    // The terminal closing (SIGHUP) and Ctrl-\ (SIGQUIT) end a run as Ctrl-C
    // does. A signal ignored at start stays ignored: that is how nohup asks
    // a program to outlive its terminal.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void ResetInheritedSignals() {
    // An inherited SIGCHLD ignored makes the kernel reap children itself:
    // waitpid then fails with ECHILD and no exit status is ever seen.
    std::signal(SIGCHLD, SIG_DFL);
}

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

} // namespace tools::common
