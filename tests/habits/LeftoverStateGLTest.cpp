// State a wrapper host leaves bound when it calls us, one piece at a time and
// all at once: the frame must be the plain frame (or, where the composite
// draws with the host's state, the plain frame as that state shows it), with
// no GL error, and the state must be as found after every call (blending:
// off after a sprite pass, as the frame always leaves it).
#include "HabitFrames.h"
#include "LeftoverRows.h"

#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "support/GlTest.h"

namespace {

// Every row against the plain frame of the current context; the rows' objects
// are made in it and freed again.
void ExpectRowsHold(hardening::DrivenModule& driven) {
    const habits::Frames plain = habits::Render(driven);
    ASSERT_TRUE(plain.problems.empty()) << plain.problems.front();
    // Snow and the tag, or the comparisons say nothing.
    ASSERT_GT(plain.lit, 500u);
    for (const habits::Row& row : habits::LeftoverRows()) {
        SCOPED_TRACE(row.name);
        habits::Habit habit;
        habit.before = row.leave;
        habit.after = [&row](const char* call, std::vector<std::string>& problems) {
            const std::string wrong = row.check(call);
            if (!wrong.empty())
                problems.push_back(wrong + " after " + call);
        };
        habit.reset = row.reset;
        const habits::Frames left = habits::Render(driven, habit);
        for (const std::string& p : left.problems)
            ADD_FAILURE() << p;
        for (const std::string& e : host::TakeGlErrors())
            ADD_FAILURE() << "GL error: " << e;
        const habits::Difference d = habits::Compare(habits::AsShown(plain.last, row.shows), left.last);
        EXPECT_LE(d.largest, 1) << d.bytes << " of " << plain.last.size() << " bytes differ, " << left.lit
                                << " of " << plain.lit << " pixels lit";
    }
    habits::ReleaseLeftovers();
}

class LeftoverStateTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        driven = hardening::DrivenModule::Load(&error);
        ASSERT_TRUE(driven) << error;
        ASSERT_TRUE(driven->Plugin().Initialise());
    }
    void TearDown() override {
        if (driven) {
            EXPECT_TRUE(driven->Plugin().Deinitialise());
        }
        GlTest::TearDown();
    }
    std::unique_ptr<hardening::DrivenModule> driven;
};

TEST_F(LeftoverStateTest, InACoreContext) {
    ExpectRowsHold(*driven);
}

TEST_F(LeftoverStateTest, InACompatibilityContext) {
    std::string error;
    auto compat = host::HeadlessContext::Create(&error, host::ContextProfile::Compatibility);
    ASSERT_TRUE(compat) << error;
    host::EnableGlDebug();
    ExpectRowsHold(*driven);
    compat.reset();
    testsupport::Context();
}

} // namespace
