// ffgl-host render run as a subprocess, as users and the main job run it:
// against the fake module (exact pixels, state warnings) and our plug-in
// (repeatable offline renders, the clock's effect).
#include "host/Png.h"
#include "support/Subprocess.h"
#include "tests/tools/ScratchTest.h"
#include "tools/common/FramePicture.h"
#include "tools/render/RenderVideo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testsupport::Outcome;

std::string ReadFile(const fs::path& path) {
    return testsupport::ReadFile(path.string());
}

class RenderTool : public toolstest::ScratchTest {
  protected:
    Outcome Host(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), FFGL_HOST);
        return testsupport::Run(args, env);
    }
    std::vector<std::string> Frames(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    host::Image Png(const fs::path& file) {
        std::string error;
        std::optional<host::Image> image = host::ReadPng(file.string(), &error);
        EXPECT_TRUE(image) << error;
        return image.value_or(host::Image{});
    }
};

bool FfmpegMissing() {
    return tools::common::FindOnPath("ffmpeg").empty() || tools::common::FindOnPath("ffprobe").empty();
}

std::string FfprobePath() {
    return tools::common::FindOnPath("ffprobe");
}

const std::uint8_t* Pixel(const host::Image& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

// --- the fake module: a flat colour chosen by its parameters -----------------

TEST_F(RenderTool, FakeFramesHaveTheColourTheParametersAsk) {
    const Outcome o =
        // Options before the path: one value per --set, the path is not a second one.
        Host({"render", "--set", "Level=0.5", FAKE_PLUGIN, "--size", "8x4", "--frames", "3", "--offline",
              "--set", "Mode=Blue", "--set", "Caption=a b=c", "--out", (scratch / "f").string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Frames(scratch / "f"),
              (std::vector<std::string>{"frame-00000.png", "frame-00001.png", "frame-00002.png"}));
    const host::Image image = Png(scratch / "f" / "frame-00002.png");
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* p = Pixel(image, x, y);
            EXPECT_NEAR(p[0], 128, 1);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 0);
            EXPECT_EQ(p[3], 255);
        }
    }
    EXPECT_NE(o.out.find("rendered 3 frames of 8x4"), std::string::npos) << o.out;
    // No terminal, no progress bar.
    EXPECT_EQ(o.err.find('\r'), std::string::npos) << o.err;
}

TEST_F(RenderTool, RealTimePacingRendersEveryFrame) {
    const Outcome o = Host({"render", FAKE_PLUGIN, "--size", "4x4", "--fps", "60", "--frames", "6", "--out",
                            (scratch / "f").string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Frames(scratch / "f").size(), 6u);
    EXPECT_NE(o.out.find("real-time clock"), std::string::npos) << o.out;
}

TEST_F(RenderTool, StateLeftChangedIsAWarningOnceOrAFailureWhenStrict) {
    const std::vector<std::string> args = {"render",
                                           FAKE_PLUGIN,
                                           "--size",
                                           "4x4",
                                           "--frames",
                                           "4",
                                           "--offline",
                                           "--set",
                                           "Mess=on",
                                           "--out",
                                           (scratch / "f").string()};
    const Outcome loose = Host(args);
    ASSERT_EQ(loose.exitCode, 0) << loose.err;
    const size_t first = loose.err.find("warning: after ProcessOpenGL");
    ASSERT_NE(first, std::string::npos) << loose.err;
    // Each call is judged against the state it found: the later frames find
    // blending on already, so the one warning is the first frame's.
    EXPECT_EQ(loose.err.find("warning: after ProcessOpenGL", first + 1), std::string::npos) << loose.err;

    std::vector<std::string> strict = args;
    // A folder of its own: the first run's frames are in "f".
    strict.back() = (scratch / "g").string();
    strict.push_back("--strict");
    const Outcome o = Host(strict);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("error: after ProcessOpenGL"), std::string::npos) << o.err;
}

TEST_F(RenderTool, BadCommandLinesFailClearly) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const std::string out = (scratch / "f").string();
    const Case cases[] = {
        {{"render", FAKE_PLUGIN, "--set", "Nope=1", "--out", out}, 2, "unknown parameter 'Nope'"},
        {{"render", FAKE_PLUGIN, "--set", "Mode=Purple", "--out", out},
         2,
         "unknown element 'Purple' of Mode; choose one of \"Red\", \"Green\", \"Blue\""},
        {{"render", FAKE_PLUGIN, "--set", "Level=high", "--out", out}, 2, "Level needs a number"},
        {{"render", FAKE_PLUGIN, "--size", "0x10", "--out", out}, 2, "--size expects WIDTHxHEIGHT"},
        {{"render", FAKE_PLUGIN, "--fps", "fast", "--out", out}, 2, "--fps expects a rate"},
        {{"render", FAKE_PLUGIN, "--background", "white", "--out", out}, 2, "--background expects"},
        {{"render", FAKE_PLUGIN}, 2, "--out DIR and/or --video FILE"},
        {{"render", "/nonexistent/Zel_Snow_FREE.so", "--out", out}, 3, "no such file"},
        {{"render", NOT_A_PLUGIN, "--out", out}, 4, "not an FFGL plug-in"},
        {{"render", FAKE_PLUGIN_NOINIT, "--out", out}, 5, ""},
        {{"gallery", FAKE_PLUGIN, "--over", "Nope", "--out", out + ".png"}, 2, "no option parameter 'Nope'"},
    };
    for (const Case& c : cases) {
        const Outcome o = Host(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode) << c.args[1] << " " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(scratch / "f" / "frame-00000.png")) << c.says;
    }
}

TEST_F(RenderTool, VideoWithoutFfmpegSaysSo) {
    const Outcome o = Host({"render", FAKE_PLUGIN, "--frames", "2", "--video", (scratch / "v.mp4").string()},
                           {"PATH=/nonexistent"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("--video needs ffmpeg"), std::string::npos) << o.err;
}

// --- our plug-in ----------------------------------------------------------------

TEST_F(RenderTool, OfflineRendersRepeatByteForByte) {
    auto render = [&](const std::string& dir) {
        return Host({"render", ZEL_PLUGIN, "--size", "96x54", "--fps", "60", "--frames", "10", "--offline",
                     "--set", "Look=Blizzard", "--set", "Amount=0.8", "--out", (scratch / dir).string()});
    };
    const Outcome a = render("a");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const Outcome b = render("b");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const std::vector<std::string> names = Frames(scratch / "a");
    ASSERT_EQ(names.size(), 10u);
    ASSERT_EQ(Frames(scratch / "b"), names);
    for (const std::string& n : names)
        EXPECT_EQ(ReadFile(scratch / "a" / n), ReadFile(scratch / "b" / n)) << n;
    // Snow falls: the frames are not all alike.
    EXPECT_NE(ReadFile(scratch / "a" / names.front()), ReadFile(scratch / "a" / names.back()));
    EXPECT_NE(a.out.find("steps (expected at a 60 Hz cadence) 10"), std::string::npos) << a.out;
}

TEST_F(RenderTool, TheVirtualClockDrivesThePlugin) {
    auto render = [&](const std::string& fps) {
        return Host({"render", ZEL_PLUGIN, "--size", "96x54", "--fps", fps, "--frames", "10", "--offline",
                     "--set", "Look=Heavy Dora", "--out", (scratch / fps).string()});
    };
    ASSERT_EQ(render("30").exitCode, 0);
    ASSERT_EQ(render("60").exitCode, 0);
    // The first frame sees no elapsed time at any rate; later ones have seen
    // twice as much at 30 fps.
    EXPECT_EQ(ReadFile(scratch / "30" / "frame-00000.png"), ReadFile(scratch / "60" / "frame-00000.png"));
    EXPECT_NE(ReadFile(scratch / "30" / "frame-00009.png"), ReadFile(scratch / "60" / "frame-00009.png"));
}

TEST_F(RenderTool, FrameCountAndSizeAreAsAsked) {
    const Outcome o = Host({"render", ZEL_PLUGIN, "--size", "64x36", "--fps", "20", "--seconds", "0.35",
                            "--offline", "--strict", "--out", (scratch / "f").string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::vector<std::string> names = Frames(scratch / "f");
    ASSERT_EQ(names.size(), 7u);
    for (int n = 0; n < 7; ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "frame-%05d.png", n);
        EXPECT_EQ(names[n], expected);
        const host::Image image = Png(scratch / "f" / names[n]);
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 36);
    }
}

TEST_F(RenderTool, BackgroundsOfTheSameFrame) {
    auto render = [&](const std::string& background) {
        const Outcome o =
            Host({"render", ZEL_PLUGIN, "--size", "96x54", "--frames", "8", "--offline", "--set", "Amount=1",
                  "--background", background, "--out", (scratch / background).string()});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return Png(scratch / background / "frame-00007.png");
    };
    const host::Image clear = render("transparent");
    const host::Image black = render("black");
    const host::Image checker = render("checker");
    int transparent = 0;
    int snow = 0;
    for (int y = 0; y < 54; ++y) {
        for (int x = 0; x < 96; ++x) {
            const std::uint8_t* c = Pixel(clear, x, y);
            const std::uint8_t* b = Pixel(black, x, y);
            const std::uint8_t* k = Pixel(checker, x, y);
            EXPECT_EQ(b[3], 255);
            EXPECT_EQ(k[3], 255);
            if (c[3] == 0) {
                ++transparent;
                EXPECT_EQ(b[0], 0);
                EXPECT_EQ(k[0], tools::common::CheckerAt(x, y, 16));
            } else {
                ++snow;
                // Straight colour times alpha is the colour on black.
                EXPECT_NEAR(c[0] * c[3] / 255.0, b[0], 1.0);
            }
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(snow, 0);
}

TEST_F(RenderTool, VideoThroughFfmpeg) {
    if (FfmpegMissing())
        GTEST_SKIP() << "ffmpeg is not on PATH";
    const fs::path video = scratch / "snow.mp4";
    const Outcome o = Host({"render", ZEL_PLUGIN, "--size", "96x54", "--fps", "30", "--frames", "10",
                            "--offline", "--video", video.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const Outcome probe =
        testsupport::Run({FfprobePath(), "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=width,height,nb_read_frames,codec_name", "-of",
                          "default=noprint_wrappers=1", video.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_name=h264"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("width=96"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("height=54"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("nb_read_frames=10"), std::string::npos) << probe.out;
}

} // namespace
