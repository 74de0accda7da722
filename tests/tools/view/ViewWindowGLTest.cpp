// ffgl-host view as a person or CI runs it: a subprocess with a real window in
// the Xvfb that CTest started for this test, scripted with --frames and
// --screenshot. Against the fake module (an opaque fill of known colour) and
// our plug-in; the latter is also rendered headless here as the reference.
#include "host/CheckedInstance.h"
#include "host/Description.h"
#include "host/Framebuffer.h"
#include "host/Png.h"
#include "support/GlTest.h"
#include "support/Subprocess.h"
#include "tools/common/Background.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stb/stb_image_write.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::Outcome;
using testsupport::ReadFile;

std::string MakeDir() {
    char name[] = "/tmp/viewwindow-XXXXXX";
    return mkdtemp(name) ? name : "";
}

void RemoveDir(const std::string& dir) {
    if (!dir.empty())
        std::system(("rm -rf '" + dir + "'").c_str());
}

// ffgl-host view ARGS..., run without a shell.
Outcome RunView(const std::vector<std::string>& args) {
    std::vector<std::string> command = {FFGL_HOST, "view"};
    command.insert(command.end(), args.begin(), args.end());
    return testsupport::Run(command);
}

class ViewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeDir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { RemoveDir(dir); }
    Outcome View(const std::vector<std::string>& args) const { return RunView(args); }
    std::string dir;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using Rgb = std::array<int, 3>;

Rgb At(const host::Image& image, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
                     static_cast<size_t>(image.channels);
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

// Pixels of the region (top-left origin, as the file stores them) for which
// keep answers true.
template <typename F> int Count(const host::Image& image, int x0, int y0, int x1, int y1, F keep) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += keep(At(image, x, y)) ? 1 : 0;
    return n;
}

host::Image Screenshot(const std::string& path) {
    std::string error;
    auto image = host::ReadPng(path, &error);
    EXPECT_TRUE(image) << error;
    return image ? *image : host::Image{};
}

// "panel: x y w h" as the viewer prints it in scripted mode.
std::array<int, 4> PanelRect(const std::string& out) {
    std::array<int, 4> r{-1, -1, -1, -1};
    const size_t at = out.find("panel: ");
    if (at != std::string::npos)
        std::sscanf(out.c_str() + at, "panel: %d %d %d %d", &r[0], &r[1], &r[2], &r[3]);
    return r;
}

// What the viewer says when the plug-in broke the host's state or GL failed.
void ExpectNoProblems(const Outcome& r) {
    EXPECT_FALSE(Has(r.err, "ffgl-host: view:")) << r.err;
    EXPECT_FALSE(Has(r.err, "GL error")) << r.err;
}

// The fake clears to (Level, Mode / 2, 0, 1): defaults 0.25 and 1.
struct FakeCase {
    const char* what;
    std::vector<std::string> args;
    Rgb colour;
    std::vector<std::string> said;
};
// A case is shown by its name, not by its bytes.
void PrintTo(const FakeCase& c, std::ostream* os) {
    *os << c.what;
}

class ViewWindowFake : public ViewWindow, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(ViewWindowFake, FillsEveryPixelOfTheResizedWindow) {
    const FakeCase& c = GetParam();
    const std::string shot = dir + "/shot.png";
    std::vector<std::string> args = {FAKE_PLUGIN, "--hide-panel", "--size", "200x120", "--frames",
                                     "6",         "--resize-at",  "3",      "240x160", "--screenshot",
                                     shot};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = View(args);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.out << r.err;
    ExpectNoProblems(r);
    for (const std::string& line : c.said)
        EXPECT_TRUE(Has(r.out, line)) << c.what << ": no \"" << line << "\" in\n" << r.out;
    const host::Image image = Screenshot(shot);
    ASSERT_EQ(image.width, 240);
    ASSERT_EQ(image.height, 160);
    const Rgb want = c.colour;
    const int matching = Count(image, 0, 0, 240, 160, [&](Rgb p) {
        return std::abs(p[0] - want[0]) <= 1 && std::abs(p[1] - want[1]) <= 1 && p[2] == want[2];
    });
    EXPECT_EQ(matching, 240 * 160) << c.what << ": top-left pixel " << At(image, 0, 0)[0] << ","
                                   << At(image, 0, 0)[1] << "," << At(image, 0, 0)[2];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewWindowFake,
    ::testing::Values(
        FakeCase{"defaults",
                 {},
                 {64, 128, 0},
                 {"instance 1: 200 x 120", "resize instance 1 to 240 x 160: the plug-in answered success",
                  "screenshot "}},
        FakeCase{"values set by name", {"--set", "Level=1", "--set", "Mode=Blue"}, {255, 255, 0}, {}},
        FakeCase{"twin",
                 {"--twin"},
                 {64, 128, 0},
                 {"instance 1: 100 x 120", "instance 2: 100 x 120",
                  "resize instance 2 to 120 x 160: the plug-in answered success"}},
        FakeCase{"float framebuffer", {"--format", "rgba16f"}, {64, 128, 0}, {}},
        // The values survive re-instantiation, and a twin starts with them.
        FakeCase{"re-instantiated, then twinned",
                 {"--set", "Level=1", "--set", "Mode=Blue", "--key-at", "1", "R", "--key-at", "4", "T"},
                 {255, 255, 0},
                 {"re-instantiated instance 1: 200 x 120", "instance 2: 120 x 160"}}),
    [](const ::testing::TestParamInfo<FakeCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ViewWindow, ReportsAPluginThatLeavesStateBehind) {
    const Outcome r = View({FAKE_PLUGIN, "--frames", "2", "--size", "160x120", "--set", "Mess=on"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "after ProcessOpenGL: GL_BLEND is enabled")) << r.err;
}

// The fake reports Mess as invisible: a host shows no control for it. A --set
// before the path takes one value only, so the path is still the path.
TEST_F(ViewWindow, ListsTheFakesVisibleControls) {
    const Outcome r = View({"--set", "Level=0.5", FAKE_PLUGIN, "--frames", "1", "--size", "160x120"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"3 controls", "control slider: Level", "control options: Mode", "control text: Caption"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "Mess")) << r.out;
}

// A name holding escape codes is listed without them.
TEST_F(ViewWindow, ListsControlsWithoutControlCharacters) {
    const Outcome r = View({FAKE_PLUGIN_ESCAPES, "--frames", "1", "--size", "160x120"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "control text: Caption?[2J\n")) << r.out;
    EXPECT_FALSE(Has(r.out + r.err, "\x1b")) << r.out << r.err;
}

// Q and Esc quit a scripted run early; the screenshot it asked for is then
// missing, which is a failure, not a run that looks finished.
TEST_F(ViewWindow, AScreenshotNotWrittenIsAFailure) {
    for (const char* key : {"Q", "Esc"}) {
        SCOPED_TRACE(key);
        const std::string shot = dir + "/shot.png";
        const Outcome r = View({FAKE_PLUGIN, "--frames", "5", "--key-at", "2", key, "--screenshot", shot});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(Has(r.err, "the window closed after frame 2 of 5; no screenshot written to " + shot))
            << r.err;
        EXPECT_FALSE(std::ifstream(shot).good());
    }
    // Without a screenshot to write, quitting early is a normal end.
    const Outcome quit = View({FAKE_PLUGIN, "--frames", "5", "--key-at", "2", "q"});
    EXPECT_EQ(quit.exitCode, 0) << quit.err;
}

// The frame count the status line shows is of frames the plug-in drew.
TEST_F(ViewWindow, PausedFramesAreNotCounted) {
    const Outcome running = View({FAKE_PLUGIN, "--frames", "4"});
    EXPECT_EQ(running.exitCode, 0) << running.err;
    EXPECT_TRUE(Has(running.out, "drawn: 4 of 4 frames\n")) << running.out;
    const Outcome paused =
        View({FAKE_PLUGIN, "--frames", "6", "--key-at", "2", "Space", "--key-at", "4", "N"});
    EXPECT_EQ(paused.exitCode, 0) << paused.err;
    EXPECT_TRUE(Has(paused.out, "drawn: 3 of 6 frames\n")) << paused.out;
}

TEST_F(ViewWindow, RefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* said;
    };
    const std::string missing = dir + "/missing.png";
    const Case cases[] = {
        {{FAKE_PLUGIN, "--size", "12by5"}, 2, "--size wants WIDTHxHEIGHT"},
        {{FAKE_PLUGIN, "--screenshot", "x.png"}, 2, "goes with --frames"},
        {{FAKE_PLUGIN, "--background", "picture"}, 2, "needs --picture"},
        {{FAKE_PLUGIN, "--resize-at", "0", "10x10"}, 2, "--resize-at wants"},
        {{FAKE_PLUGIN, "--key-at", "3", "X"}, 2, "--key-at wants"},
        {{FAKE_PLUGIN, "--key-at", "-1", "R"}, 2, "--key-at wants"},
        {{FAKE_PLUGIN, "--fps", "30"}, 2, "--fps goes with --offline"},
        {{FAKE_PLUGIN, "--offline", "--fps", "0"}, 2, "--fps expects a rate"},
        {{FAKE_PLUGIN, "--frames", "1", "--set", "Nope=1"}, 2, "Nope"},
        {{FAKE_PLUGIN, "--frames", "1", "--picture", missing}, 3, "missing.png"},
        {{NOT_A_PLUGIN, "--frames", "1"}, 4, ""},
        {{dir + "/nothing.so"}, 3, "no such file"},
    };
    for (const Case& c : cases) {
        const Outcome r = View(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.said)) << c.said << " not in\n" << r.err;
        // A refusal comes before any window, so nothing was rendered.
        EXPECT_FALSE(Has(r.out, "screenshot")) << r.out;
    }
}

class ViewWindowSnow : public ViewWindow {};

// On the offline clock the window, panel and status line included, repeats
// pixel for pixel: the snow follows the virtual clock and the status line
// shows the plug-in's time, not measured timings (the window is tall enough
// for the whole panel). Three frames fewer, the snow beside the panel has
// moved: the clock is not standing still.
TEST_F(ViewWindowSnow, OfflineRunsRepeatPixelForPixel) {
    struct Shot {
        host::Image image;
        int panelRight = 0;
    };
    auto view = [&](const char* frames, const char* time) {
        const std::string shot = dir + "/offline-" + frames + ".png";
        const Outcome r =
            View({ZEL_PLUGIN, "--offline", "--fps", "20", "--size", "480x520", "--frames", frames,
                  "--background", "black", "--set", "Look=Blizzard", "--screenshot", shot});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ExpectNoProblems(r);
        EXPECT_TRUE(Has(r.out, std::string("plug-in time: ") + time + " s\n")) << r.out;
        const auto panel = PanelRect(r.out);
        return Shot{Screenshot(shot), panel[0] + panel[2]};
    };
    // The last of frames 0 to 5 is drawn at 0.25 s.
    const Shot first = view("6", "0.250");
    const Shot second = view("6", "0.250");
    const Shot earlier = view("3", "0.100");
    ASSERT_EQ(first.image.width, 480);
    ASSERT_GT(first.panelRight, 0);
    ASSERT_LT(first.panelRight, 480 - 40);
    EXPECT_TRUE(first.image.pixels == second.image.pixels) << "two offline runs gave different pixels";
    ASSERT_EQ(earlier.image.width, 480);
    int moved = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = first.panelRight + 2; x < 480; ++x)
            moved += At(first.image, x, y) != At(earlier.image, x, y) ? 1 : 0;
    EXPECT_GT(moved, 0) << "the snow beside the panel stood still from frame 2 to frame 5";
}

// With Amount 0 our plug-in draws (next to) nothing, so what shows is the
// background: each kind of it, composited as out = src + (1 - a) * bg.
TEST_F(ViewWindowSnow, ShowsTheChosenBackground) {
    std::vector<unsigned char> flat;
    for (int i = 0; i < 32 * 32; ++i)
        flat.insert(flat.end(), {30, 90, 200});
    const std::string png = dir + "/flat.png";
    const std::string jpg = dir + "/flat.jpg";
    ASSERT_TRUE(stbi_write_png(png.c_str(), 32, 32, 3, flat.data(), 32 * 3));
    ASSERT_TRUE(stbi_write_jpg(jpg.c_str(), 32, 32, 3, flat.data(), 95));

    auto isPicture = [](Rgb p) {
        return std::abs(p[0] - 30) <= 3 && std::abs(p[1] - 90) <= 3 && std::abs(p[2] - 200) <= 3;
    };
    auto isChecker = [](Rgb p) {
        return p[0] == p[1] && p[1] == p[2] &&
               (p[0] == tools::common::CheckerDark || p[0] == tools::common::CheckerLight);
    };
    struct Case {
        std::vector<std::string> args;
        bool (*expected)(Rgb);
    };
    const Case cases[] = {
        {{"--picture", png}, +isPicture},
        {{"--picture", jpg}, +isPicture},
        {{}, +isChecker},
        {{"--picture", png, "--background", "black"},
         [](Rgb p) {
             return p == Rgb{0, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        const std::string shot = dir + "/shot.png";
        std::vector<std::string> args = {ZEL_PLUGIN, "--hide-panel", "--size",   "160x120",      "--frames",
                                         "4",        "--set",        "Amount=0", "--screenshot", shot};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = View(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ExpectNoProblems(r);
        const host::Image image = Screenshot(shot);
        ASSERT_EQ(image.width, 160);
        const int n = Count(image, 0, 0, 160, 120, c.expected);
        EXPECT_GE(n, 160 * 120 * 95 / 100) << (c.args.empty() ? "checkerboard" : c.args.back());
    }
}

} // namespace
