// Test support: runs a built tool as a child process (no shell, so no quoting)
// and keeps its exit code, standard output and standard error apart.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct Outcome {
    int exitCode = -1; // -1 when the child could not start or did not exit normally
    std::string out;
    std::string err;
};

// args[0] is the program (searched on PATH without a slash). Standard input is /dev/null. Each env entry
// NAME=VALUE replaces an inherited variable of that name or adds one.
Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

std::string ReadFile(const std::string& path);
bool Contains(const std::string& text, const std::string& part);

} // namespace testsupport
