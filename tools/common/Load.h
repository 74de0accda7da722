// Loading a plug-in for a subcommand: clear messages on stderr and the exit
// code that goes with each failure. Needs no GL context.
#pragma once

#include "host/Module.h"
#include "host/Plugin.h"

#include <memory>
#include <string>

namespace tools::common {

struct Loaded {
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::Plugin> plugin;
};

// Loads path and registers a log callback that prints the plug-in's log on
// stderr. On failure prints why and sets *exitCode; the result is then empty.
Loaded LoadPlugin(const std::string& path, int* exitCode);

// PATH in a command's --help: "The plug-in library (.so)", .dll on Windows.
extern const char* const PluginPathHelp;

// "ffgl-host: " + message on stderr.
void Complain(const std::string& message);

} // namespace tools::common
