/*
 * Fills in a missing environment variable; setenv's zero overwrite flag keeps an existing value.
 */
#include "support/EnvDefault.h"

#include <cstdlib>

namespace testsupport {

void SetEnvDefault(const char* name, const char* value) {
    setenv(name, value, 0);
}

} // namespace testsupport
