// Test support: runs a built tool as a child process (no shell, so no quoting)
// and keeps its exit code, standard output and standard error apart. The
// child is the tools' own process type, with its exit-status rules.
#pragma once

#include "tools/common/Process.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct Outcome {
    int exitCode = -1; // -1 when the child could not start or did not exit normally
    std::string out;
    std::string err;
};

// args[0] is the program (searched as tools::common::FindOnPath searches without a slash). Standard input is
// /dev/null (NUL). Each env entry NAME=VALUE replaces an inherited variable of that name or adds one.
Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// A child started without waiting. With ownGroup it leads a process group of
// its own, as a shell job does, so that a test can signal the whole group the
// way Ctrl-C does and a timeout stops everything it started; Run keeps its
// child in the test's group.
struct Child {
    std::unique_ptr<tools::common::Process> process; // null when it could not start
    std::string outName;
    std::string errName;
};
Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            bool ownGroup = true);
// Waits for the child; after timeoutSeconds (0: no limit) kills it (its group) and
// gives exitCode -1 with timedOut set. A child killed by a signal gives -1 and
// the signal.
struct Finished : Outcome {
    bool timedOut = false;
    int signal = 0;
};
Finished Wait(Child& child, double timeoutSeconds = 0);

std::string ReadFile(const std::string& path);
bool Contains(const std::string& text, const std::string& part);

} // namespace testsupport
