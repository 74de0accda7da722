// Our module through every habit the host library imitates, one row per
// habit, each against the plain run of a conforming host: the frame within 1
// per channel (or, where the host's blending or colour mask reaches the
// composite, the part of it they leave alone), no GL error, every piece of
// state given back as found or as the FFGL contract resets it, no GL object
// left. The driven clock gives every run the same frame times.
#include "DrivenModule.h"
#include "HabitRows.h"
#include "support/GlTest.h"

#include "host/HeadlessContext.h"
#include "host/HostHabits.h"

#include <memory>

namespace {

using host::Habit;

struct Fixture {
    std::unique_ptr<hardening::DrivenModule> driven;
    host::RunOptions options;
    host::HabitRun plain;
};

Fixture& Shared() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        std::string error;
        testsupport::Context();
        f->driven = hardening::DrivenModule::Load(&error);
        if (f->driven && f->driven->Plugin().Initialise()) {
            f->options = hardening::HabitOptions(
                *f->driven, &testsupport::Context(),
                [](host::ContextProfile profile, std::string* why) -> std::unique_ptr<host::GlContext> {
                    return host::HeadlessContext::Create(why, profile);
                });
            f->plain = host::RunHabit(f->driven->Plugin(), Habit::Plain, f->options);
        }
        return f;
    }();
    return *fixture;
}

class HostHabits : public testsupport::GlTest, public ::testing::WithParamInterface<Habit> {};

TEST_P(HostHabits, FrameStateAndObjectsAsUnderAConformingHost) {
    Fixture& f = Shared();
    ASSERT_TRUE(f.driven) << "the driven module did not load";
    ASSERT_NO_FATAL_FAILURE(hardening::ExpectPlainHolds(f.plain));
    hardening::ExpectRowHolds(f.plain, host::RunHabit(f.driven->Plugin(), GetParam(), f.options));
}

std::vector<Habit> AllButPlain() {
    std::vector<Habit> habits;
    for (const host::HabitInfo& h : host::Habits())
        if (h.habit != Habit::Plain)
            habits.push_back(h.habit);
    return habits;
}

// "blending", "two-threads" -> Blending, TwoThreads.
std::string RowName(const ::testing::TestParamInfo<Habit>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = host::InfoOf(info.param).name; *c; ++c) {
        if (*c == '-') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Row, HostHabits, ::testing::ValuesIn(AllButPlain()), RowName);

} // namespace
