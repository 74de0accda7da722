// The signal dispositions of the processes ffgl-host starts. POSIX only.
#pragma once

#include <spawn.h>

namespace tools::common {

// Makes a posix_spawn child start with every signal at its default
// disposition, whatever this process ignores (nohup's SIGHUP, SIGPIPE while
// it writes to a child): attributes must be initialised; flags set on them
// so far are kept.
void DefaultSignalsInChild(posix_spawnattr_t* attributes);

} // namespace tools::common
