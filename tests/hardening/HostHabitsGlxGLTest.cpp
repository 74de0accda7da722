// The habit table again in a GLX context, as a windowed host has one: the
// plain run and every row but the threads' (Xlib connections are not shared
// across threads here), the compatibility row through a second GLX context.
// One case, so that one Xvfb serves the whole table.
#include "DrivenModule.h"
#include "GlxSwitch.h"
#include "HabitRows.h"

namespace {

class HostHabitsGlx : public hardening::GlxTest {};

TEST_F(HostHabitsGlx, EveryRowHoldsInAGlxContext) {
    std::string error;
    std::unique_ptr<hardening::DrivenModule> driven = hardening::DrivenModule::Load(&error);
    ASSERT_TRUE(driven) << error;
    ASSERT_TRUE(driven->Plugin().Initialise());
    ASSERT_TRUE(UseGlx());
    host::RunOptions options = hardening::HabitOptions(
        *driven, glx.get(),
        [](host::ContextProfile profile, std::string* why) -> std::unique_ptr<host::GlContext> {
            return host::GlxContext::Create(why, profile);
        });
    options.triggers = 20;
    const host::HabitRun plain = host::RunHabit(driven->Plugin(), host::Habit::Plain, options);
    ASSERT_NO_FATAL_FAILURE(hardening::ExpectPlainHolds(plain));
    for (const host::HabitInfo& h : host::Habits()) {
        if (h.habit == host::Habit::Plain || h.habit == host::Habit::TwoThreads)
            continue;
        SCOPED_TRACE(h.name);
        hardening::ExpectRowHolds(plain, host::RunHabit(driven->Plugin(), h.habit, options));
    }
    ASSERT_TRUE(UseEgl());
    driven->Plugin().Deinitialise();
}

} // namespace
