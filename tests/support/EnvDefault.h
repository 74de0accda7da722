// Sets an environment variable for this process unless it is set already.
// One file per platform: setenv here, _putenv_s on Windows.
#pragma once

namespace testsupport {

void SetEnvDefault(const char* name, const char* value);

} // namespace testsupport
