// What every subcommand of ffgl-host has: its exit codes and the Command an
// Add function returns. Each command's folder declares its Add function;
// main.cpp runs the one chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace tools::common {

// Exit codes shared by every subcommand (listed in the usage text).
enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,      // anything else, e.g. no GL context
    ExitUsage = 2,        // bad command line
    ExitNoFile = 3,       // the plug-in file does not exist
    ExitNotPlugin = 4,    // not a loadable library, or no plugMain
    ExitPluginFailed = 5, // the plug-in refused a call (initialise, instantiate, ...)
    ExitCheckFailed = 6,  // ffgl-host check: a row failed
};

struct Command {
    CLI::App* app;
    // Runs after a successful parse when this subcommand was chosen.
    std::function<int()> run;
};

} // namespace tools::common
