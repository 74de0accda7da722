#include "tools/common/Process.h"

#include <cstring>

namespace tools::common {

std::string ExitProblem(const std::string& name, const ExitStatus& status) {
    if (status.signal != 0)
        return name + " was killed by signal " + std::to_string(status.signal) + " (" +
               SignalName(status.signal) + ")";
    if (status.lost != 0)
        return name + "'s exit status is unknown (" + std::strerror(status.lost) + ")";
    if (status.Ok())
        return {};
    return name + " failed with exit code " + std::to_string(status.code);
}

} // namespace tools::common
