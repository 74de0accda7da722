// The subcommands of ffgl-host. Each lives in its own file and adds itself to
// the command line through one Add function; main.cpp runs the one chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace tools {

// Exit codes shared by every subcommand (listed in the usage text).
enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,      // anything else, e.g. no GL context
    ExitUsage = 2,        // bad command line
    ExitNoFile = 3,       // the plug-in file does not exist
    ExitNotPlugin = 4,    // not a loadable library, or no plugMain
    ExitPluginFailed = 5, // the plug-in refused a call (initialise, instantiate, ...)
};

struct Command {
    CLI::App* app;
    // Runs after a successful parse when this subcommand was chosen.
    std::function<int()> run;
};

Command AddInfo(CLI::App& parent);
Command AddView(CLI::App& parent);
Command AddRender(CLI::App& parent);
Command AddBench(CLI::App& parent);
Command AddGallery(CLI::App& parent);

} // namespace tools
