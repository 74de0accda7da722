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

// Our plug-in rendered headless for frames frames at size: does any pixel
// differ from transparent black?
bool ReferenceDraws(int width, int height, int frames) {
    std::string error;
    auto module = host::Module::Load(ZEL_PLUGIN, &error);
    EXPECT_TRUE(module) << error;
    if (!module)
        return false;
    host::Plugin plugin(*module);
    EXPECT_TRUE(host::Describe(plugin, &error)) << error;
    host::Framebuffer target;
    EXPECT_TRUE(target.Create(width, height, host::PixelFormat::RGBA8, &error)) << error;
    host::CheckedInstance instance(plugin);
    EXPECT_TRUE(instance.InstantiateGL({0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)}));
    for (int i = 0; i < frames; ++i) {
        target.Clear(0, 0, 0, 0);
        instance.ProcessOpenGL(target);
    }
    const auto pixels = target.ReadBytes();
    instance.DeinstantiateGL();
    target.Release();
    plugin.Deinitialise();
    for (const std::string& p : instance.TakeProblems())
        ADD_FAILURE() << p;
    for (std::uint8_t b : pixels)
        if (b)
            return true;
    return false;
}

class ViewWindowReference : public testsupport::GlTest {};

TEST_F(ViewWindowReference, PanelAndSnowAfterAResize) {
    const std::string dir = MakeDir();
    ASSERT_FALSE(dir.empty());
    const std::string shot = dir + "/shot.png";
    const Outcome r = RunView({ZEL_PLUGIN, "--size", "480x360", "--background", "black", "--frames", "24",
                               "--resize-at", "8", "560x400", "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string& out = r.out;
    ExpectNoProblems(r);
    EXPECT_TRUE(Has(out, "10 controls")) << out;
    EXPECT_TRUE(Has(out, "resize instance 1 to 560 x 400: the plug-in answered success")) << out;

    const host::Image image = Screenshot(shot);
    RemoveDir(dir);
    ASSERT_EQ(image.width, 560);
    ASSERT_EQ(image.height, 400);

    // The panel: drawn UI, many shades and some bright text.
    const auto panel = PanelRect(out);
    ASSERT_GE(panel[0], 0) << out;
    const int px1 = std::min(panel[0] + panel[2], image.width);
    const int py1 = std::min(panel[1] + panel[3], image.height);
    ASSERT_LT(px1, image.width - 40) << "the panel leaves no plug-in area to look at";
    std::set<int> shades;
    for (int y = panel[1]; y < py1; ++y)
        for (int x = panel[0]; x < px1; ++x) {
            const Rgb p = At(image, x, y);
            shades.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GE(shades.size(), 16u);
    EXPECT_GT(Count(image, panel[0], panel[1], px1, py1, [](Rgb p) { return p[0] > 200 && p[1] > 200; }),
              100);

    // Right of the panel only the plug-in over black; the last strip lies
    // beyond the window's first width, so it shows the plug-in followed the
    // resize.
    const bool draws = ReferenceDraws(560, 400, 24);
    const int lit = Count(image, px1 + 2, 0, image.width, image.height, [](Rgb p) {
        return p != Rgb{0, 0, 0};
    });
    const int litBeyond = Count(image, 490, 0, image.width, image.height, [](Rgb p) {
        return p != Rgb{0, 0, 0};
    });
    if (draws) {
        EXPECT_GT(lit, 0);
        EXPECT_GT(litBeyond, 0);
    } else {
        // A plug-in that only clears must leave the black background exactly.
        EXPECT_EQ(lit, 0);
    }
    std::printf("reference draws: %s; lit pixels right of the panel: %d, beyond the first width: %d\n",
                draws ? "yes" : "no", lit, litBeyond);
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
