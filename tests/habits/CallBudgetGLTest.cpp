// What the state rules cost in GL calls: a composite-only frame stays within
// 28 calls, for a host that gives the default state and for one that leaves
// everything of the leftover table bound. Step frames may grow; their counts
// are printed beside. Counts, not timings: the same on every machine.
#include "HabitFrames.h"
#include "LeftoverRows.h"

#include "bench/kit/GlCallCounter.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "support/GlTest.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

constexpr std::uint64_t CompositeOnlyBudget = 28;

struct Counts {
    std::uint64_t step = 0;
    std::uint64_t compositeOnly = 0;
};

// One step frame and one composite-only frame after a few to settle.
Counts CountFrames(hardening::DrivenModule& driven, FFInstanceID id, const host::Framebuffer& target,
                   const habits::Row* row) {
    auto frame = [&](std::int64_t ns) {
        driven.Advance(ns);
        target.Bind();
        if (row)
            row->leave();
        bench::kit::TakeGlCalls();
        bench::kit::SetGlCounting(true);
        EXPECT_TRUE(driven.Plugin().ProcessOpenGL(id, target.Name()));
        bench::kit::SetGlCounting(false);
        if (row) {
            EXPECT_EQ(row->check(ns ? habits::StepFrame : habits::CompositeOnlyFrame), "");
        }
        return bench::kit::TakeGlCalls().total;
    };
    for (int i = 0; i < 3; ++i)
        frame(16'666'667);
    Counts c;
    c.step = frame(16'666'667);
    c.compositeOnly = frame(0);
    if (row)
        row->reset();
    return c;
}

class CallBudgetTest : public testsupport::GlTest {};

TEST_F(CallBudgetTest, CompositeOnlyFramesStayWithinBudget) {
    std::string error;
    std::unique_ptr<hardening::DrivenModule> driven = hardening::DrivenModule::Load(&error);
    ASSERT_TRUE(driven) << error;
    const host::Plugin& plugin = driven->Plugin();
    ASSERT_TRUE(plugin.Initialise());
    host::Framebuffer target;
    ASSERT_TRUE(target.Create(habits::FrameWidth, habits::FrameHeight, host::PixelFormat::RGBA8, &error));
    target.Bind();
    const FFInstanceID id = plugin.InstantiateGL({0, 0, habits::FrameWidth, habits::FrameHeight});
    ASSERT_TRUE(id);
    ASSERT_TRUE(plugin.SetParameter(id, 1, 1.0f));
    // The module's glewInit put GLEW's own pointers back.
    bench::kit::InstallGlCallCounter();

    const Counts conforming = CountFrames(*driven, id, target, nullptr);
    const std::vector<habits::Row> rows = habits::LeftoverRows();
    const Counts leftovers = CountFrames(*driven, id, target, &rows.back());
    std::printf("GL calls: conforming host: composite-only %llu, step %llu; host leaving %s: "
                "composite-only %llu, step %llu\n",
                static_cast<unsigned long long>(conforming.compositeOnly),
                static_cast<unsigned long long>(conforming.step), rows.back().name,
                static_cast<unsigned long long>(leftovers.compositeOnly),
                static_cast<unsigned long long>(leftovers.step));
    EXPECT_LE(conforming.compositeOnly, CompositeOnlyBudget);
    EXPECT_LE(leftovers.compositeOnly, CompositeOnlyBudget);
    // A step frame that counted like a composite-only one did not step.
    EXPECT_GT(conforming.step, conforming.compositeOnly);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(plugin.DeinstantiateGL(id));
    target.Release();
    habits::ReleaseLeftovers();
    ASSERT_TRUE(plugin.Deinitialise());
}

} // namespace
