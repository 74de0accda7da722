// The thread habit of RunHabit: two threads, each with a context of its own
// and an instance in it, drawing frames while they read their instances'
// display texts, as hosts that render layers on several threads do.
#pragma once

#include "host/HostHabits.h"

namespace host {

// Fills out; leaves the calling thread's context as options.context.
void RunTwoThreads(const Plugin& plugin, const RunOptions& options, HabitRun& out);

} // namespace host
