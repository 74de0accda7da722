// What the probe's child does on every platform, and the byte it reports for
// each stage it has passed, so that the parent places a crash. Only the
// ModuleProbe files include this.
#pragma once

#include "host/ModuleCopy.h"

#include <functional>
#include <memory>
#include <string>

namespace host {

enum ProbeStage : char {
    ProbeStarted = 's',
    ProbeRefused = 'r', // the load failed as the real one will report it
    ProbeLoaded = 'l',
    ProbeDescribed = 'd',
    ProbeUnloaded = 'u',
};

// Loads the copy as `info` does (load, describe, unload), telling each stage,
// and ends the process: 1 when the load failed (the real load says why), else
// through exit, so that a handler the module left behind runs as it would at
// the tool's own exit.
[[noreturn]] void RunProbeStages(const std::shared_ptr<const ModuleCopy>& copy,
                                 const std::function<void(ProbeStage)>& tell);

// Why a child that exited with status, stage its last report (0: none),
// stopped the load; empty when it ended as RunProbeStages ends. Any other end
// is the module or the loader ending the process (ld.so's "Inconsistency
// detected" exits 127, a constructor or DllMain may call exit, Wine ends a
// process whose exception handler overflowed the stack with status 0),
// which would end the tool.
std::string EndedEarly(char stage, unsigned long status);

} // namespace host
