// ffgl-host and scripts/check-gl41.py run as subprocesses: exit codes,
// messages and output, against the fake modules and (once built) our plug-in.
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::Contains;
using Result = testsupport::Outcome;

Result RunCommand(const std::vector<std::string>& args) {
    return testsupport::Run(args);
}

TEST(FfglHostInfo, FailuresHaveTheirOwnExitCodeAndMessage) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{FFGL_HOST, "info", "/nonexistent/Zel.so"}, 3, "no such file: /nonexistent/Zel.so"},
        {{FFGL_HOST, "info", NOT_A_PLUGIN}, 4, "is not an FFGL plug-in: it exports no plugMain"},
        {{FFGL_HOST, "info", "/etc/hostname"}, 4, "cannot load /etc/hostname"},
        {{FFGL_HOST, "info", "/tmp"}, 4, "is a directory"},
        {{FFGL_HOST, "info", FAKE_PLUGIN_NOINIT}, 5, "failed to initialise"},
        {{FFGL_HOST, "info"}, 2, "PATH is required"},
        {{FFGL_HOST}, 2, "subcommand is required"},
        {{FFGL_HOST, "frobnicate"}, 2, "unknown subcommand 'frobnicate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = RunCommand(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(FfglHostInfo, HelpListsTheSubcommandsAndExitCodes) {
    const Result r = RunCommand({FFGL_HOST, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Contains(r.out, "info"));
    EXPECT_TRUE(Contains(r.out, "Exit codes"));
}

TEST(FfglHostInfo, TableShowsIdentityCapsAndParameters) {
    const Result r = RunCommand({FFGL_HOST, "info", FAKE_PLUGIN});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* lines[] = {
        "Fake Source 16ch [FAKE]\n",
        "  API                FFGL 2.1\n",
        "  type               source (1)\n",
        "  version            1.2\n",
        "  description        Fake plug-in for host tests\n",
        "  set time           yes\n",
        "parameters (4)\n",
        "  0 Level   standard        0.25    0 .. 4\n",
        "  1 Mode    option          1       0 .. 1 Red = 0, Green = 1, Blue = 2\n",
        "  2 Mess    boolean, hidden 0       0 .. 1\n",
        "  3 Caption text            \"hello\" 0 .. 1\n",
    };
    for (const char* line : lines)
        EXPECT_TRUE(Contains(r.out, line)) << "missing: " << line << "in:\n" << r.out;
    // The plug-in's log goes to stderr, never into the table.
    EXPECT_TRUE(Contains(r.err, "plug-in log: fake: initialised")) << r.err;
}

TEST(FfglHostInfo, JsonCarriesTheSameTable) {
    const Result r = RunCommand({FFGL_HOST, "info", "--json", FAKE_PLUGIN});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["name"], "Fake Source 16ch");
    EXPECT_EQ(j["id"], "FAKE");
    EXPECT_EQ(j["apiVersion"], "2.1");
    EXPECT_EQ(j["type"], "source");
    EXPECT_EQ(j["capabilities"]["setTime"], 1);
    ASSERT_EQ(j["parameters"].size(), 4u);
    EXPECT_EQ(j["parameters"][0]["default"], 0.25);
    EXPECT_EQ(j["parameters"][0]["range"]["max"], 4.0);
    EXPECT_EQ(j["parameters"][1]["elements"][1]["name"], "Green");
    EXPECT_EQ(j["parameters"][1]["elements"][1]["value"], 1.0);
    EXPECT_EQ(j["parameters"][2]["visible"], false);
    EXPECT_EQ(j["parameters"][3]["default"], "hello");
    EXPECT_TRUE(j["warnings"].empty());
}

TEST(FfglHostInfo, ZelSnowFree) {
    const Result r = RunCommand({FFGL_HOST, "info", "--json", ZEL_PLUGIN});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["name"], "ZelSnow FREE");
    EXPECT_EQ(j["id"], "KVQL");
    EXPECT_EQ(j["apiVersion"], "2.3");
    EXPECT_EQ(j["type"], "source");
    EXPECT_EQ(j["version"], "1.0");
    EXPECT_EQ(j["capabilities"]["minimumInputs"], 0);
    EXPECT_EQ(j["capabilities"]["maximumInputs"], 0);
    EXPECT_EQ(j["capabilities"]["topLeftTextures"], 0);
    const char* names[] = {"Look",       "Amount", "Speed",    "Size",     "Wind",       "Depth Blur",
                           "Brightness", "Colour", "Colour G", "Colour B", "Background", "Credit"};
    const char* types[] = {"option",   "standard", "standard", "standard", "standard", "standard",
                           "standard", "red",      "green",    "blue",     "option",   "boolean"};
    const double defaults[] = {0, 0.5, 0.5, 0.5, 0, 0.5, 0.5, 1, 1, 1, 0, 0};
    ASSERT_EQ(j["parameters"].size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(names[i]);
        const nlohmann::json& p = j["parameters"][i];
        EXPECT_EQ(p["name"], names[i]);
        EXPECT_EQ(p["type"], types[i]);
        EXPECT_EQ(p["default"], defaults[i]);
        EXPECT_EQ(p["range"]["min"], i == 4 ? -1.0 : 0.0);
        EXPECT_EQ(p["range"]["max"], 1.0);
    }
    const char* looks[] = {"Gentle Dora", "Heavy Dora", "Blizzard", "Bokeh Flakes", "Sparkle Dora"};
    ASSERT_EQ(j["parameters"][0]["elements"].size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(j["parameters"][0]["elements"][k]["name"], looks[k]);
        EXPECT_EQ(j["parameters"][0]["elements"][k]["value"], static_cast<double>(k));
    }
    EXPECT_EQ(j["parameters"][10]["elements"][1]["name"], "Black");

    const Result table = RunCommand({FFGL_HOST, "info", ZEL_PLUGIN});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_TRUE(Contains(table.out, "ZelSnow FREE [KVQL]\n")) << table.out;
    EXPECT_TRUE(Contains(table.out, "FFGL 2.3")) << table.out;
    EXPECT_TRUE(Contains(table.out, "parameters (12)")) << table.out;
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
