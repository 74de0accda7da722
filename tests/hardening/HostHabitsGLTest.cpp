// Our module through every habit the host library imitates, one row per
// habit, each against the plain run of a conforming host: the frame within 1
// per channel (or, where the host's blending or colour mask reaches the
// composite, the part of it they leave alone), no GL error, every piece of
// state given back as found or as the FFGL contract resets it, no GL object
// left. The driven clock gives every run the same frame times.
#include "DrivenModule.h"
#include "support/GlTest.h"

#include "host/HeadlessContext.h"
#include "host/HostHabits.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using host::Habit;

struct Fixture {
    std::unique_ptr<hardening::DrivenModule> driven;
    host::RunOptions options;
    host::HabitRun plain;
};

// Blizzard at full amount with the credit tag: many lit pixels at 160x90.
host::RunOptions Options(hardening::DrivenModule& driven) {
    host::RunOptions o;
    o.width = 160;
    o.height = 90;
    o.frames = 8;
    o.triggers = 200;
    o.displayReads = 4000;
    o.parameters = {{0, 2.0f}, {1, 1.0f}, {11, 1.0f}};
    o.advanceClock = [&driven](std::int64_t ns) { driven.Advance(ns); };
    o.context = &testsupport::Context();
    o.makeContext = [](host::ContextProfile profile, std::string* error) -> std::unique_ptr<host::GlContext> {
        return host::HeadlessContext::Create(error, profile);
    };
    return o;
}

Fixture& Shared() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        std::string error;
        testsupport::Context();
        f->driven = hardening::DrivenModule::Load(&error);
        if (f->driven && f->driven->Plugin().Initialise()) {
            f->options = Options(*f->driven);
            f->plain = host::RunHabit(f->driven->Plugin(), Habit::Plain, f->options);
        }
        return f;
    }();
    return *fixture;
}

// Pixels with any of channels first..last above zero.
long Lit(const std::vector<std::uint8_t>& rgba, size_t first = 0, size_t last = 3) {
    long lit = 0;
    for (size_t p = 0; p + 3 < rgba.size(); p += 4) {
        bool any = false;
        for (size_t c = first; c <= last; ++c)
            any = any || rgba[p + c] > 0;
        lit += any;
    }
    return lit;
}

// Values of channels first..last that differ by more than 1.
long Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, size_t first,
               size_t last) {
    long differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 >= first && i % 4 <= last)
            differ += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 1;
    return differ;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

class HostHabits : public testsupport::GlTest, public ::testing::WithParamInterface<Habit> {};

TEST_P(HostHabits, FrameStateAndObjectsAsUnderAConformingHost) {
    Fixture& f = Shared();
    ASSERT_TRUE(f.driven) << "the driven module did not load";
    ASSERT_EQ(f.plain.frame.size(), 160u * 90u * 4u) << Lines(f.plain.problems);
    ASSERT_TRUE(f.plain.problems.empty()) << Lines(f.plain.problems);
    ASSERT_TRUE(f.plain.leaks.empty()) << Lines(f.plain.leaks);
    const long plainLit = Lit(f.plain.frame);
    ASSERT_GT(plainLit, 1000) << "too few lit pixels for the rows to show anything";

    const host::HabitRun run = host::RunHabit(f.driven->Plugin(), GetParam(), f.options);
    ASSERT_TRUE(run.notApplicable.empty()) << run.notApplicable;
    EXPECT_TRUE(run.problems.empty()) << Lines(run.problems);
    EXPECT_TRUE(run.leaks.empty()) << Lines(run.leaks);
    EXPECT_EQ(run.outside, 0) << "pixels changed outside the viewport";
    if (GetParam() == Habit::TwoThreads)
        return; // frames of its own, on the threads' contexts
    ASSERT_EQ(run.frame.size(), f.plain.frame.size());
    // The internal passes are the same when the lit pixels are: the host's
    // blending or colour mask changes only how the composite lands.
    size_t first = 0, last = 3;
    if (host::InfoOf(GetParam()).rule == host::FrameRule::SameAlpha)
        first = last = 3;
    if (host::InfoOf(GetParam()).rule == host::FrameRule::SameColour)
        last = 2;
    EXPECT_EQ(Lit(run.frame, first, last), Lit(f.plain.frame, first, last));
    EXPECT_EQ(Differing(run.frame, f.plain.frame, first, last), 0);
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
