// ffgl-host check as a plug-in author runs it: on the fake plug-in, which copes
// with every habit, on fakes that each plant one fault, which must fail their
// own row and no other, and on our module, which must hold every row.
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;

// Few triggers: the rows must stay quick on llvmpipe.
const char* const Triggers = "40";

struct Checked {
    Outcome outcome;
    nlohmann::json json;
    std::map<std::string, std::string> results; // row name -> "held", "failed", "not applicable"
};

Checked Check(const std::string& plugin, const std::vector<std::string>& extra = {}) {
    // One file per case: the cases run in parallel.
    const fs::path json =
        fs::path(::testing::TempDir()) /
        (std::string("check-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
         std::to_string(getpid()) + ".json");
    fs::remove(json);
    std::vector<std::string> args = {FFGL_HOST, "check",  plugin,       "--triggers",
                                     Triggers,  "--json", json.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Checked c;
    c.outcome = testsupport::Run(args);
    std::ifstream in(json);
    if (in) {
        c.json = nlohmann::json::parse(in);
        for (const nlohmann::json& row : c.json["rows"])
            c.results[row["name"]] = row["result"];
    }
    return c;
}

std::vector<std::string> Failed(const Checked& c) {
    std::vector<std::string> failed;
    for (const auto& [name, result] : c.results)
        if (result == "failed")
            failed.push_back(name);
    return failed;
}

TEST(CheckTool, OurModuleHoldsEveryRow) {
    const Checked c = Check(ZEL_PLUGIN);
    EXPECT_EQ(c.outcome.exitCode, 0) << c.outcome.out << c.outcome.err;
    EXPECT_EQ(c.results.size(), 22u) << c.outcome.out;
    for (const auto& [name, result] : c.results)
        EXPECT_EQ(result, "held") << name << "\n" << c.outcome.out;
    EXPECT_TRUE(c.json["warnings"].empty()) << c.outcome.out;
}

TEST(CheckTool, FakesThatCopeHoldEveryRow) {
    for (const char* fake : {FAKE_PLUGIN, FAKE_EFFECT, FAKE_PREMULTIPLIED}) {
        SCOPED_TRACE(fake);
        const Checked c = Check(fake);
        EXPECT_EQ(c.outcome.exitCode, 0) << c.outcome.out << c.outcome.err;
        EXPECT_EQ(c.results.size(), 22u) << c.outcome.out;
        EXPECT_TRUE(Failed(c).empty()) << c.outcome.out;
        EXPECT_NE(c.outcome.out.find("every row held (22 rows)"), std::string::npos) << c.outcome.out;
    }
}

TEST(CheckTool, EachPlantedFaultFailsItsOwnRowAndNoOther) {
    const struct {
        const char* fake;
        const char* row;
        const char* finding;
    } cases[] = {
        {FAKE_LEAVES_BLEND, "default-state", "GL_BLEND is enabled, expected disabled"},
        {FAKE_LEAKS_TEXTURE, "gl-objects", "texture"},
        {FAKE_GL_ERROR, "gl-errors", "GL error"},
        {FAKE_COMPAT_DIFFERS, "compatibility-profile", "differ from the plain frame"},
        {FAKE_SHARED_DISPLAY, "two-threads", "display texts read were not its instance's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const Checked checked = Check(c.fake);
        EXPECT_EQ(checked.outcome.exitCode, 6) << checked.outcome.out << checked.outcome.err;
        EXPECT_EQ(Failed(checked), std::vector<std::string>{c.row}) << checked.outcome.out;
        EXPECT_NE(checked.outcome.out.find(c.finding), std::string::npos) << checked.outcome.out;
        EXPECT_NE(checked.outcome.out.find("1 of 22 rows failed"), std::string::npos) << checked.outcome.out;
    }
}

// The output is premultiplied and the plug-in reports 2.1: hosts that go by
// the version would premultiply it again.
TEST(CheckTool, WarnsOfPremultipliedOutputBelowApi23) {
    const Checked premultiplied = Check(FAKE_PREMULTIPLIED);
    EXPECT_NE(premultiplied.outcome.out.find("warning: the plug-in reports FFGL 2.1 and its output looks "
                                             "premultiplied"),
              std::string::npos)
        << premultiplied.outcome.out;
    EXPECT_EQ(premultiplied.json["warnings"].size(), 1u);
    const Checked opaque = Check(FAKE_PLUGIN);
    EXPECT_EQ(opaque.outcome.out.find("warning:"), std::string::npos) << opaque.outcome.out;
}

TEST(CheckTool, OnlyRunsTheNamedRows) {
    const Checked c = Check(FAKE_LEAVES_BLEND, {"--only", "blending,culling"});
    EXPECT_EQ(c.outcome.exitCode, 0) << c.outcome.out << c.outcome.err;
    EXPECT_EQ(c.results, (std::map<std::string, std::string>{{"blending", "held"}, {"culling", "held"}}));
}

// A Linux file name is bytes, not always UTF-8: the report still gets written,
// the stray byte as U+FFFD.
TEST(CheckTool, JsonReportsAModuleWhoseNameIsNotUtf8) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("check-latin1-\xFC-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path module = dir / "fake.so";
    fs::copy_file(FAKE_PLUGIN, module, fs::copy_options::overwrite_existing);
    const Checked c = Check(module.string(), {"--only", "default-state"});
    fs::remove_all(dir);
    EXPECT_EQ(c.outcome.exitCode, 0) << c.outcome.out << c.outcome.err;
    ASSERT_TRUE(c.json.contains("plugin")) << c.outcome.err;
    EXPECT_NE(c.json["plugin"]["path"].get<std::string>().find("check-latin1-\xEF\xBF\xBD-"),
              std::string::npos);
}

TEST(CheckTool, CommandLineFaultsKeepTheirExitCodes) {
    Outcome unknown = testsupport::Run({FFGL_HOST, "check", FAKE_PLUGIN, "--only", "blending,bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no row named 'bogus'; rows: default-state, gl-errors"), std::string::npos)
        << unknown.err;
    EXPECT_EQ(testsupport::Run({FFGL_HOST, "check", "/no/such/plugin.so"}).exitCode, 3);
    EXPECT_EQ(testsupport::Run({FFGL_HOST, "check", FAKE_PLUGIN, "--triggers", "0"}).exitCode, 2);
}

} // namespace
