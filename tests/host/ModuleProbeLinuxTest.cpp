// The probe against a module that hangs in its constructor: the child is
// killed at the limit and reaped, and the reason says so. The limit is passed
// short here; the tools use the default.
#include "host/ModuleProbe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace {

TEST(ModuleProbe, AHangingModuleIsStoppedAtTheLimit) {
    std::string why;
    EXPECT_FALSE(host::ProbeModule(host::ModuleCopy::Make(HANGING_MODULE), &why, 1000));
    EXPECT_EQ(why, "the module did not finish loading in 1 s");
    // The child is gone, not left running or unreaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
