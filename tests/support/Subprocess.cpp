#include "support/Subprocess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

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

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env, bool ownGroup) {
    Child child;
    child.ownGroup = ownGroup;
    char outName[] = "/tmp/zel-test-out-XXXXXX";
    char errName[] = "/tmp/zel-test-err-XXXXXX";
    close(mkstemp(outName));
    close(mkstemp(errName));
    child.outName = outName;
    child.errName = errName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName, O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errName, O_WRONLY | O_TRUNC, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = Environment(env);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);
    pid_t pid = -1;
    const int rc =
        args.empty() ? -1 : posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    child.pid = rc == 0 ? pid : -1;
    return child;
}

Finished Wait(Child& child, double timeoutSeconds) {
    Finished o;
    if (child.pid > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        int status = 0;
        for (;;) {
            const pid_t r = waitpid(child.pid, &status, timeoutSeconds > 0 ? WNOHANG : 0);
            if (r == child.pid)
                break;
            if (r < 0 && errno != EINTR)
                break;
            if (timeoutSeconds > 0 && std::chrono::steady_clock::now() > deadline) {
                o.timedOut = true;
                kill(child.ownGroup ? -child.pid : child.pid, SIGKILL);
                waitpid(child.pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        o.exitCode = !o.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.signal = !o.timedOut && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        child.pid = -1;
    }
    o.out = ReadFile(child.outName);
    o.err = ReadFile(child.errName);
    std::remove(child.outName.c_str());
    std::remove(child.errName.c_str());
    return o;
}

Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Child child = Start(args, env, false);
    return Wait(child);
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace testsupport
