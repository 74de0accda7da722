// Under Wine, Mesa runs on the Unix side and reads the environment Wine was
// started with, not this one: the tests' CTest environment sets its variables
// there too.
#include "support/EnvDefault.h"

#include <cstdlib>

namespace testsupport {

void SetEnvDefault(const char* name, const char* value) {
    if (!std::getenv(name))
        _putenv_s(name, value);
}

} // namespace testsupport
