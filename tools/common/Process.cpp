#include "tools/common/Process.h"

#include <cstdio>
#include <cstring>

namespace tools::common {

std::string ExceptionName(std::uint32_t code) {
    // The codes a crashing or broken program ends with most often.
    static const struct {
        std::uint32_t code;
        const char* name;
    } names[] = {
        {0x80000003, "breakpoint"},
        {0xC0000005, "access violation"},
        {0xC000001D, "illegal instruction"},
        {0xC0000094, "integer division by zero"},
        {0xC00000FD, "stack overflow"},
        {0xC0000135, "a DLL it needs was not found"},
        {0xC0000139, "an entry point it needs is missing from a DLL"},
        {0xC0000142, "a DLL failed to initialise"},
        {0xC000013A, "ended by Ctrl-C"},
        {0xC0000409, "stack buffer overrun or fast fail"},
        {0xC0000374, "heap corruption"},
    };
    for (const auto& n : names)
        if (n.code == code)
            return n.name;
    return {};
}

std::string ExitProblem(const std::string& name, const ExitStatus& status) {
    if (status.signal != 0)
        return name + " was killed by signal " + std::to_string(status.signal) + " (" +
               SignalName(status.signal) + ")";
    if (status.exception != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status.exception));
        const std::string known = ExceptionName(status.exception);
        return name + " crashed with exception " + code + (known.empty() ? "" : " (" + known + ")");
    }
    if (status.lost != 0)
        return name + "'s exit status is unknown (" + std::strerror(status.lost) + ")";
    if (status.Ok())
        return {};
    return name + " failed with exit code " + std::to_string(status.code);
}

} // namespace tools::common
