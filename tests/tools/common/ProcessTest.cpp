// Child processes as every tool and test starts them: streams to a pipe or a
// file, a deadline that stops a child which never ends, and one reading of
// how a child ended.
#include "tools/common/Process.h"
#include "support/Subprocess.h"
#include "tests/tools/ScratchTest.h"
#include "tools/common/OfflineClock.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using tools::common::ExitStatus;
using tools::common::Process;

std::unique_ptr<Process> Start(Process::Setup setup) {
    std::string error;
    std::unique_ptr<Process> p = Process::Start(setup, &error);
    EXPECT_TRUE(p) << error;
    return p;
}

TEST(FindOnPath, FindsProgramsAndNothingElse) {
    EXPECT_FALSE(tools::common::FindOnPath("sh").empty());
    EXPECT_TRUE(tools::common::FindOnPath("zel-no-such-program-here").empty());
    EXPECT_TRUE(tools::common::FindOnPath("").empty());
}

class ProcessTest : public toolstest::ScratchTest {};

TEST_F(ProcessTest, StreamsGoWhereTheSetupSays) {
    Process::Setup setup;
    // The arguments stay one each, spaces and quotes included: no shell reads them.
    setup.args = {"sh", "-c",  "printf '%s|' \"$@\"; echo oops >&2; echo \"$ZEL_WORD\" >&2",
                  "sh", "a b", "'c'"};
    setup.env = {"ZEL_WORD=kept"};
    setup.out = Process::Stream::Pipe;
    setup.err = Process::Stream::File;
    setup.errFile = (scratch / "err.txt").string();
    std::unique_ptr<Process> p = Start(setup);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Output(), "a b|'c'|");
    ASSERT_TRUE(p->Wait(tools::common::RealMonotonicNs() + 10000000000));
    EXPECT_TRUE(p->Status().Ok());
    EXPECT_EQ(testsupport::ReadFile(setup.errFile), "oops\nkept\n");
}

TEST_F(ProcessTest, AChildPastItsDeadlineIsStoppedAndSaysHow) {
    Process::Setup setup;
    setup.args = {"sleep", "30"};
    setup.ownGroup = true;
    std::unique_ptr<Process> p = Start(setup);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Wait(tools::common::RealMonotonicNs() + 50000000));
    p->Stop();
    const ExitStatus s = p->Status();
    EXPECT_FALSE(s.exited);
    EXPECT_EQ(s.signal, SIGTERM);
    EXPECT_EQ(tools::common::ExitProblem("sleep", s), "sleep was killed by signal 15 (Terminated)");
}

TEST(Process, ExitStatusInOneReading) {
    EXPECT_EQ(tools::common::ExitProblem("ffmpeg", {true, 0, 0}), "");
    EXPECT_EQ(tools::common::ExitProblem("ffmpeg", {true, 1, 0}), "ffmpeg failed with exit code 1");
    EXPECT_EQ(tools::common::ExitProblem("ffmpeg", {false, -1, SIGKILL}),
              "ffmpeg was killed by signal 9 (Killed)");
    std::string error;
    Process::Setup missing;
    missing.args = {"/nonexistent/zel-program"};
    EXPECT_FALSE(Process::Start(missing, &error));
    EXPECT_EQ(error, "cannot start /nonexistent/zel-program: No such file or directory");
}

} // namespace
