// What a habit's row asks of our module, for the table tests on EGL and GLX:
// the run applied, no problem, no GL object left, nothing drawn outside the
// viewport, and the last frame as the plain run's (within 1 per channel, or
// the part of it the host's blending or colour mask leaves alone, with as many
// lit pixels).
#pragma once

#include "DrivenModule.h"

#include "host/HostHabits.h"

namespace hardening {

// Blizzard at full amount with the credit tag, on the driven clock; many lit
// pixels at 160x90. Frames, triggers and reads kept small for llvmpipe.
host::RunOptions HabitOptions(DrivenModule& driven, host::GlContext* context, host::MakeContextFn make);

// The plain run drew, with no problem, no object left and enough lit pixels
// for the rows to show anything; fatal failures otherwise.
void ExpectPlainHolds(const host::HabitRun& plain);

// Adds a test failure for each way run falls short of plain.
void ExpectRowHolds(const host::HabitRun& plain, const host::HabitRun& run);

} // namespace hardening
