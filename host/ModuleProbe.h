// Loads a module once in a child process before the tool loads it: a damaged
// file that passes the pre-check can still crash the system's loader, and no
// pre-check knows every loader's faults. A crash then ends the child, not
// the tool, which reports it.
#pragma once

#include "host/ModuleCopy.h"

#include <memory>
#include <string>

namespace host {

// Loads the copy in a child as `info` does (load, describe, unload) and
// exits. True when the child lived, or when there was nothing it could find
// out (the pre-check refuses the file: Module::Load says why); false with the
// reason in *why (no path in it) when the child crashed, hung or was ended
// by the loader.
bool ProbeModule(const std::shared_ptr<const ModuleCopy>& copy, std::string* why);

// Windows has no fork: the probe's child is the tool itself, started again
// with a flag of its own. main calls this first; in such a run it probes and
// ends the process, elsewhere (and on other systems) it returns at once.
void ServeModuleProbe(int argc, char** argv);

} // namespace host
