// scripts/check-gl41.py run as a subprocess on its fixtures: what it accepts,
// each call it reports, and a header it refuses.
#include "support/Subprocess.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Contains;
using Result = testsupport::Outcome;

Result RunCommand(const std::vector<std::string>& args) {
    return testsupport::Run(args);
}

TEST(CheckGl41, AcceptsCallsWithin41AndIgnoresCommentsAndStrings) {
    const Result r = RunCommand({PYTHON, CHECK_GL41, GL41_FIXTURES "/Within41.cpp"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "3 gl* functions used, all within OpenGL 4.1 core")) << r.out;
}

TEST(CheckGl41, ReportsEveryCallBeyond41) {
    const Result r = RunCommand({PYTHON, CHECK_GL41, GL41_FIXTURES "/Beyond41.cpp"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const char* reports[] = {
        "Beyond41.cpp:6: glTexStorage2D needs OpenGL 4.2",
        "Beyond41.cpp:7: glDebugMessageCallback needs OpenGL 4.3",
        "Beyond41.cpp:8: glBindTextureUnit needs OpenGL 4.5",
        "Beyond41.cpp:9: glTexStorage2DEXT needs extension GL_EXT_texture_storage",
        "Beyond41.cpp:10: glBegin not in the OpenGL core profile",
    };
    for (const char* report : reports)
        EXPECT_TRUE(Contains(r.out, report)) << "missing: " << report << "\n" << r.out;
    EXPECT_TRUE(Contains(r.err, "5 call(s) beyond OpenGL 4.1 core")) << r.err;
}

TEST(CheckGl41, RefusesAHeaderThatIsNotGlcorearb) {
    const Result r = RunCommand({PYTHON, CHECK_GL41, "--header", "/etc/hostname", GL41_FIXTURES});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
}

} // namespace
