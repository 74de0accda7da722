#include "HabitRows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hardening {

namespace {

// Pixels with any of channels first..last above zero.
long Lit(const std::vector<std::uint8_t>& rgba, size_t first, size_t last) {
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

} // namespace

host::RunOptions HabitOptions(DrivenModule& driven, host::GlContext* context, host::MakeContextFn make) {
    host::RunOptions o;
    o.width = 160;
    o.height = 90;
    o.frames = 8;
    o.triggers = 200;
    o.displayReads = 4000;
    o.parameters = {{0, 2.0f}, {1, 1.0f}, {11, 1.0f}};
    o.advanceClock = [&driven](std::int64_t ns) { driven.Advance(ns); };
    o.context = context;
    o.makeContext = std::move(make);
    return o;
}

void ExpectPlainHolds(const host::HabitRun& plain) {
    ASSERT_EQ(plain.frame.size(), 160u * 90u * 4u) << Lines(plain.problems);
    ASSERT_TRUE(plain.problems.empty()) << Lines(plain.problems);
    ASSERT_TRUE(plain.leaks.empty()) << Lines(plain.leaks);
    ASSERT_GT(Lit(plain.frame, 0, 3), 1000) << "too few lit pixels for the rows to show anything";
}

void ExpectRowHolds(const host::HabitRun& plain, const host::HabitRun& run) {
    ASSERT_TRUE(run.notApplicable.empty()) << run.notApplicable;
    EXPECT_TRUE(run.problems.empty()) << Lines(run.problems);
    EXPECT_TRUE(run.leaks.empty()) << Lines(run.leaks);
    EXPECT_EQ(run.outside, 0) << "pixels changed outside the viewport";
    if (run.habit == host::Habit::TwoThreads)
        return; // frames of its own, on the threads' contexts
    ASSERT_EQ(run.frame.size(), plain.frame.size());
    // The internal passes are the same when the lit pixels are: the host's
    // blending or colour mask changes only how the composite lands.
    size_t first = 0, last = 3;
    if (host::InfoOf(run.habit).rule == host::FrameRule::SameAlpha)
        first = last = 3;
    if (host::InfoOf(run.habit).rule == host::FrameRule::SameColour)
        last = 2;
    EXPECT_EQ(Lit(run.frame, first, last), Lit(plain.frame, first, last));
    EXPECT_EQ(Differing(run.frame, plain.frame, first, last), 0);
}

} // namespace hardening
