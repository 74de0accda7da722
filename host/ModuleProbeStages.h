// What the probe's child does on every platform, and the byte it reports for
// each stage it has passed, so that the parent places a crash. Only the
// ModuleProbe files include this.
#pragma once

#include "host/ModuleCopy.h"

#include <functional>
#include <memory>
#include <string>

namespace host {

enum ProbeStage : char { ProbeStarted = 's', ProbeLoaded = 'l', ProbeDescribed = 'd', ProbeUnloaded = 'u' };

// Loads the copy as `info` does (load, describe, unload), telling each stage,
// and ends the process: 1 when the load failed (the real load says why), else
// through exit, so that a handler the module left behind runs as it would at
// the tool's own exit.
[[noreturn]] void RunProbeStages(const std::shared_ptr<const ModuleCopy>& copy,
                                 const std::function<void(ProbeStage)>& tell);

} // namespace host
