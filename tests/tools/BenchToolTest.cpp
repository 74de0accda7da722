// ffgl-host bench as a user runs it: the quick smoke run on the built plug-in
// with the pass bench merged, read back from its JSON; and its failures.
// Asserts what the run counted and how it is shaped, never how long it took.
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::Contains;
using testsupport::Outcome;
using testsupport::ReadFile;

Outcome Spawn(const std::vector<std::string>& args) {
    return testsupport::Run(args);
}

TEST(BenchTool, QuickRunCountsWhatTheFramesDid) {
    char jsonName[] = "/tmp/bench-tool-json-XXXXXX";
    close(mkstemp(jsonName));
    std::vector<std::string> args = {FFGL_HOST, "bench", ZEL_PLUGIN, "--quick", "--json", jsonName};
#ifdef PASS_BENCH
    args.insert(args.end(), {"--passes", PASS_BENCH});
#endif
    const Outcome o = Spawn(args);
    const std::string text = ReadFile(jsonName);
    std::remove(jsonName);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    for (const char* heading : {"Reference passes", "Frames", "Growth", "Start-up", "Cadence"})
        EXPECT_TRUE(Contains(o.out, heading)) << heading << "\n" << o.out;
    const nlohmann::json j = nlohmann::json::parse(text);

    EXPECT_TRUE(j["offline_clock"].get<bool>());
    EXPECT_TRUE(j["core_calls_counted"].get<bool>());
    EXPECT_TRUE(j["warnings"].empty()) << j["warnings"].dump();

    std::set<std::pair<int, int>> referenced;
    for (const nlohmann::json& r : j["references"]) {
        referenced.insert({r["width"].get<int>(), r["height"].get<int>()});
        EXPECT_GT(r["copy"]["frame_ms"]["n"].get<int>(), 0);
    }
    bool sawMax = false, sawEmpty = false;
    ASSERT_FALSE(j["configs"].empty());
    for (const nlohmann::json& c : j["configs"]) {
        const std::string label = c["label"].get<std::string>();
        SCOPED_TRACE(label);
        EXPECT_TRUE(c["warnings"].empty()) << c["warnings"].dump();
        EXPECT_EQ(referenced.count({c["width"].get<int>(), c["height"].get<int>()}), 1u);
        const nlohmann::json& composite = c["composite_only"];
        const nlohmann::json& step = c["step"];
        EXPECT_GT(composite["frame_ms"]["n"].get<int>(), 0);
        EXPECT_GT(step["frame_ms"]["n"].get<int>(), 0);
        // Frames that hold the clock only composite: fewer calls, no points.
        EXPECT_LT(composite["gl_calls_max"].get<int>(), step["gl_calls_min"].get<int>());
        EXPECT_EQ(composite["gl_calls_min"], composite["gl_calls_max"]);
        EXPECT_EQ(composite["point_vertices"].get<int>(), 0);
        EXPECT_EQ(c["uniform_lookups_after_first_frame"].get<int>(), 0);
        EXPECT_GT(c["first_frame_gl_calls"].get<int>(), step["gl_calls_max"].get<int>());
        if (c["group"] == "max") {
            sawMax = true;
            EXPECT_EQ(c["flakes"].get<int>(), 262144);
        }
        if (!c["amount"].is_null() && c["amount"].get<double>() == 0) {
            sawEmpty = true;
            EXPECT_EQ(c["flakes"].get<int>(), 0);
        }
    }
    EXPECT_TRUE(sawMax);
    EXPECT_TRUE(sawEmpty);

    std::set<std::string> fits;
    for (const nlohmann::json& g : j["growth"])
        if (g["valid"].get<bool>())
            fits.insert(g["name"].get<std::string>().substr(0, 12));
    EXPECT_EQ(fits.count("step frame v"), 1u);
    EXPECT_EQ(fits.count("composite-on"), 1u);

    // Every start-up step was timed on every instance.
    ASSERT_EQ(j["startup"]["steps"].size(), 7u);
    for (const nlohmann::json& step : j["startup"]["steps"])
        EXPECT_EQ(step["ms"]["n"].get<int>(), 3) << step["step"];
    // Exactly 60 Hz never repeats a picture; jittered intervals do, as the
    // step rule drops whatever comes 0.1 ms early.
    ASSERT_EQ(j["cadence"].size(), 4u);
    EXPECT_EQ(j["cadence"][0]["jitter_ms"].get<double>(), 0.0);
    EXPECT_EQ(j["cadence"][0]["repeats"].get<int>(), 0);
    for (const nlohmann::json& row : j["cadence"]) {
        EXPECT_EQ(row["frames"].get<int>(), 600);
        EXPECT_LT(row["repeats"].get<int>(), 300) << row.dump();
    }
    EXPECT_GT(j["cadence"][1]["repeats"].get<int>(), 0);

#ifdef PASS_BENCH
    EXPECT_TRUE(Contains(o.out, "Passes, isolated"));
    std::set<std::string> passes;
    for (const nlohmann::json& p : j["passes"])
        if (p["group"] == "max")
            passes.insert(p["pass"].get<std::string>());
    EXPECT_EQ(passes, (std::set<std::string>{"simulation", "clear", "sprites", "mips", "composite",
                                             "frame: composite-only", "frame: step"}));
#endif
}

TEST(BenchTool, MissingModuleFailsCleanly) {
    const Outcome o = Spawn({FFGL_HOST, "bench", "/nonexistent/plugin.so", "--quick"});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_TRUE(Contains(o.err, "no such file")) << o.err;
}

TEST(BenchTool, QuickAndFullExcludeEachOther) {
    const Outcome o = Spawn({FFGL_HOST, "bench", "/nonexistent/plugin.so", "--quick", "--full"});
    EXPECT_EQ(o.exitCode, 2);
}

} // namespace
