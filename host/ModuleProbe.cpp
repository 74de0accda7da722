#include "host/ModuleProbeStages.h"

#include "host/Description.h"
#include "host/Module.h"
#include "host/Plugin.h"

#include <cstdlib>

namespace host {

void RunProbeStages(const std::shared_ptr<const ModuleCopy>& copy,
                    const std::function<void(ProbeStage)>& tell) {
    std::unique_ptr<Module> module = Module::Load(copy, nullptr);
    if (!module) {
        tell(ProbeRefused);
        std::_Exit(1); // the real load says why
    }
    tell(ProbeLoaded);
    const Plugin plugin(*module);
    if (Describe(plugin, nullptr))
        plugin.Deinitialise();
    tell(ProbeDescribed);
    module.reset();
    tell(ProbeUnloaded);
    std::exit(0);
}

std::string EndedEarly(char stage, unsigned long status) {
    // After the unload, the exit's own status (a leak checker's, say) is not
    // the module's.
    if (stage == ProbeUnloaded || (stage == ProbeRefused && status == 1))
        return "";
    const std::string code = std::to_string(status);
    if (stage == ProbeLoaded)
        return "the module ended the process when first called (status " + code + ")";
    if (stage == ProbeDescribed)
        return "the module ended the process when unloaded (status " + code + ")";
    return "the module made the system loader exit with status " + code;
}

} // namespace host
