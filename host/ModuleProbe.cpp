#include "host/ModuleProbeStages.h"

#include "host/Description.h"
#include "host/Module.h"
#include "host/Plugin.h"

#include <cstdlib>

namespace host {

void RunProbeStages(const std::shared_ptr<const ModuleCopy>& copy,
                    const std::function<void(ProbeStage)>& tell) {
    std::unique_ptr<Module> module = Module::Load(copy, nullptr);
    if (!module)
        std::_Exit(1); // the real load says why
    tell(ProbeLoaded);
    const Plugin plugin(*module);
    if (Describe(plugin, nullptr))
        plugin.Deinitialise();
    tell(ProbeDescribed);
    module.reset();
    tell(ProbeUnloaded);
    std::exit(0);
}

} // namespace host
