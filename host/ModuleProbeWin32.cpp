// Windows: no probe yet; the pre-check and LoadLibrary's own error are all.
#include "host/ModuleProbe.h"

namespace host {

bool ProbeModule(const std::string&, std::string*) {
    return true;
}

} // namespace host
