// The subcommands of this platform's ffgl-host, and what its help says about
// the platform. One file per platform: Commands.cpp for Linux, where every
// subcommand is, CommandsWin32.cpp for Windows, with info and render.
#pragma once

#include "tools/common/Command.h"

#include <vector>

namespace tools {

// Adds this platform's subcommands to app, in the order --help lists them.
std::vector<common::Command> AddCommands(CLI::App& app);

// Where the tool runs, for the title line: "Linux, headless".
extern const char* const PlatformSummary;

// A last line for --help: what this build leaves out, or empty.
extern const char* const PlatformNote;

} // namespace tools
