#include "tools/common/Process.h"

namespace tools::common {

std::string ExitProblem(const std::string& name, const ExitStatus& status) {
    if (status.signal != 0)
        return name + " was killed by signal " + std::to_string(status.signal) + " (" +
               SignalName(status.signal) + ")";
    if (status.Ok())
        return {};
    return name + " failed with exit code " + std::to_string(status.code);
}

} // namespace tools::common
