// ffgl-host render and gallery against a hostile user: numbers in every
// notation, folders holding older frames, Ctrl-C and SIGTERM mid-render, a
// full disk, an ffmpeg that stalls or lies. Each row gives the command line,
// the exit code, what stderr or stdout says and every file left on disk; no
// row may leave a file under its final name that is not complete.
#include "host/Png.h"
#include "support/Subprocess.h"
#include "tests/tools/HostileRow.h"
#include "tests/tools/ScratchTest.h"
#include "tools/render/FrameFolder.h"
#include "tools/render/RenderVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

using testsupport::Finished;

// Long enough for the slowest sanitizer build to finish a row; a hang shows
// up as a failure at this point instead of a stuck test run.
constexpr double RowTimeoutSeconds = 60;

using toolstest::HostileRow;

std::vector<std::string> FrameFiles(const std::string& dir, int count, std::vector<std::string> more = {}) {
    for (int n = 0; n < count; ++n)
        more.push_back(dir + "/" + tools::render::FrameName(n));
    std::sort(more.begin(), more.end());
    return more;
}

host::Image Flat(int width, int height) {
    host::Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 200);
    return image;
}

void WritePicture(const fs::path& file, int width, int height) {
    fs::create_directories(file.parent_path());
    std::string error;
    ASSERT_TRUE(host::WritePng(file.string(), Flat(width, height), &error)) << error;
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Width x height of a PNG, or 0 x 0 with a failure when it is not a complete one.
std::pair<int, int> PngSize(const fs::path& file) {
    std::string error;
    const std::optional<host::Image> image = host::ReadPng(file.string(), &error);
    EXPECT_TRUE(image) << file << ": " << error;
    return image ? std::make_pair(image->width, image->height) : std::make_pair(0, 0);
}

// A fake ffmpeg: a shell script named ffmpeg in its own folder, for PATH.
// Asked for its encoders it lists libx264 as a real one does; otherwise it
// runs body.
fs::path FakeFfmpeg(const fs::path& dir, const std::string& body) {
    fs::create_directories(dir);
    const fs::path script = dir / "ffmpeg";
    std::ofstream(script)
        << "#!/bin/sh\n"
        << "case \" $* \" in *\" -encoders \"*) echo ' V....D libx264  H.264'; exit 0;; esac\n"
        << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return dir;
}

std::string Path(const fs::path& bin) {
    return "PATH=" + bin.string() + ":/usr/bin:/bin";
}

// The fake at 8 x 4 on the offline clock, then more.
std::vector<std::string> Render(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"render", FAKE_PLUGIN, "--size", "8x4", "--offline"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A sheet of the fake's Mode elements, then more.
std::vector<std::string> Gallery(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"gallery", FAKE_PLUGIN, "--over", "Mode"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::string FramesExpected = "--frames expects a whole number from 1 to 86400000, not '";
const std::string SecondsExpected = "--seconds expects a decimal number more than 0 and at most 86400, not '";

void TenOlderFrames(const fs::path& dir) {
    for (int n = 0; n < 10; ++n)
        WritePicture(dir / "f" / tools::render::FrameName(n), 16, 16);
    WriteText(dir / "f" / "notes.txt", "mine");
}

// Every PNG in the row's f/ is width x height.
std::function<void(const fs::path&)> FramesOfSize(int width, int height) {
    return [width, height](const fs::path& dir) {
        for (const auto& e : fs::directory_iterator(dir / "f")) {
            if (e.path().extension() == ".png") {
                EXPECT_EQ(PngSize(e.path()), std::make_pair(width, height)) << e.path();
            }
        }
    };
}

class HostileRender : public toolstest::ScratchTest {
  protected:
    fs::path RowDir(const HostileRow& row, size_t i) {
        const fs::path dir = scratch / ("row" + std::to_string(i));
        fs::create_directories(dir);
        if (row.prepare)
            row.prepare(dir);
        return dir;
    }
    // Every file under dir, relative and sorted; a temporary file is a failure.
    static std::vector<std::string> Left(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.is_directory())
                continue;
            const std::string name = e.path().lexically_relative(dir).string();
            EXPECT_EQ(name.find(".partial-"), std::string::npos) << "a temporary file was left: " << name;
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every PNG left is complete.
    static void CompletePngs(const fs::path& dir) {
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".png")
                PngSize(e.path());
    }
    void Expect(const HostileRow& row, const fs::path& dir, const Finished& o) {
        const std::string what = toolstest::RowName(row);
        EXPECT_FALSE(o.timedOut) << what << ": still running after " << RowTimeoutSeconds << " s";
        EXPECT_EQ(o.exitCode, row.exitCode) << what << "\n" << o.err;
        const std::string& text = row.exitCode == 0 ? o.out : o.err;
        EXPECT_NE(text.find(row.says), std::string::npos) << what << " should say: " << row.says << "\n"
                                                          << text;
        EXPECT_EQ(Left(dir), row.left) << what;
        CompletePngs(dir);
        if (row.check)
            row.check(dir);
    }
    void RunRows(const std::vector<HostileRow>& rows, const std::vector<std::string>& env = {}) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const fs::path dir = RowDir(rows[i], i);
            testsupport::Child child =
                testsupport::Start(toolstest::RowArgs(FFGL_HOST, rows[i].args, dir), env);
            Expect(rows[i], dir, testsupport::Wait(child, RowTimeoutSeconds));
        }
    }
};

// --- command lines -------------------------------------------------------------

// render's numbers: decimal, positive and in range.
TEST_F(HostileRender, RenderNumbersAreDecimalPositiveAndInRange) {
    RunRows({
        {"negative frames", Render({"--frames", "-1", "--out", "@/f"}), 2, FramesExpected + "-1'", {}},
        {"no frames", Render({"--frames", "0", "--out", "@/f"}), 2, FramesExpected + "0'", {}},
        {"leading zero is decimal", Render({"--frames", "010", "--out", "@/f"}), 0, "rendered 10 frames",
         FrameFiles("f", 10)},
        {"hex frames", Render({"--frames", "0x10", "--out", "@/f"}), 2, FramesExpected + "0x10'", {}},
        {"too many frames",
         Render({"--frames", "99999999999999999999", "--out", "@/f"}),
         2,
         FramesExpected,
         {}},
        {"plus sign", Render({"--frames", "+3", "--out", "@/f"}), 2, FramesExpected + "+3'", {}},
        {"hex seconds", Render({"--seconds", "0x10", "--out", "@/f"}), 2, SecondsExpected + "0x10'", {}},
        {"seconds past a double",
         Render({"--seconds", "1e39", "--out", "@/f"}),
         2,
         SecondsExpected + "1e39'",
         {}},
        {"seconds past any",
         Render({"--seconds", "1e400", "--out", "@/f"}),
         2,
         SecondsExpected + "1e400'",
         {}},
        {"infinite seconds", Render({"--seconds", "inf", "--out", "@/f"}), 2, SecondsExpected + "inf'", {}},
        {"huge seconds", Render({"--seconds", "1e300", "--out", "@/f"}), 2, SecondsExpected + "1e300'", {}},
        {"nan seconds", Render({"--seconds", "nan", "--out", "@/f"}), 2, SecondsExpected + "nan'", {}},
        {"negative seconds", Render({"--seconds", "-1", "--out", "@/f"}), 2, SecondsExpected + "-1'", {}},
        {"zero seconds", Render({"--seconds", "0", "--out", "@/f"}), 2, SecondsExpected + "0'", {}},
        {"seconds in no frame",
         Render({"--seconds", "0.001", "--out", "@/f"}),
         2,
         "--seconds 0.001 gives no frame",
         {}},
        {"seconds with an exponent", Render({"--seconds", "5e-2", "--out", "@/f"}), 0, "rendered 3 frames",
         FrameFiles("f", 3)},
        {"seconds and frames",
         Render({"--seconds", "1", "--frames", "2", "--out", "@/f"}),
         2,
         "give --seconds or --frames, not both",
         {}},
        {"one frame", Render({"--frames", "1", "--out", "@/f"}), 0, "rendered 1 frame of 8x4",
         FrameFiles("f", 1)},
        {"one frame's file", Render({"--frames", "1", "--out", "@/f"}), 0, "\n  frame frame-00000.png in ",
         FrameFiles("f", 1)},
    });
}

// Frame n of the row's f/ at (0, 0), RGBA.
std::vector<std::uint8_t> FirstPixel(const fs::path& file) {
    std::string error;
    const std::optional<host::Image> image = host::ReadPng(file.string(), &error);
    EXPECT_TRUE(image) << file << ": " << error;
    return image ? std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 4)
                 : std::vector<std::uint8_t>();
}

// What a user writes as they would in other tools: the media rates by their
// decimal names, an element by the value info lists, a loop with no blend.
TEST_F(HostileRender, WhatAUserTripsOnIsTakenOrExplained) {
    const auto blue = [](const fs::path& dir) {
        // The fake clears to green = Mode / 2: Blue is element value 2.
        const std::vector<std::uint8_t> pixel = FirstPixel(dir / "f" / tools::render::FrameName(0));
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_EQ(pixel[1], 255);
    };
    RunRows({
        {"no frames beside seconds",
         Render({"--seconds", "0.5", "--frames", "0", "--out", "@/f"}),
         2,
         FramesExpected + "0'",
         {}},
        {"bad seconds beside frames",
         Render({"--seconds", "-1", "--frames", "2", "--out", "@/f"}),
         2,
         SecondsExpected + "-1'",
         {}},
        {"29.97 is 30000/1001", Render({"--fps", "29.97", "--frames", "2", "--out", "@/f"}), 0,
         "rendered 2 frames of 8x4 at 29.97 fps (30000/1001), offline clock (0.067 s of plug-in time)",
         FrameFiles("f", 2)},
        {"59.94 is 60000/1001", Render({"--fps", "59.94", "--frames", "2", "--out", "@/f"}), 0,
         "at 59.94 fps (60000/1001)", FrameFiles("f", 2)},
        {"a rate beside them as written", Render({"--fps", "29.98", "--frames", "2", "--out", "@/f"}), 0,
         "at 29.98 fps, offline clock (0.067 s", FrameFiles("f", 2)},
        {"an element by its value", Render({"--set", "Mode=2", "--frames", "1", "--out", "@/f"}), 0,
         "rendered 1 frame", FrameFiles("f", 1), nullptr, blue},
        {"an element by its name", Render({"--set", "Mode=Blue", "--frames", "1", "--out", "@/f"}), 0,
         "rendered 1 frame", FrameFiles("f", 1), nullptr, blue},
        {"no element of that value",
         Render({"--set", "Mode=3", "--frames", "1", "--out", "@/f"}),
         2,
         "unknown element '3' of Mode",
         {}},
        {"a still named .jpg", Render({"--still", "@/y5.jpg"}), 2, "/y5.png\n", {}},
        {"a still's time, not a rate",
         Render({"--fps", "20", "--still", "@/s.png", "--at", "0.5"}),
         0,
         "rendered a still of 8x4 at 0.500 s of plug-in time, offline clock\n  wall time",
         {"s.png"}},
        {"a loop with a hard cut",
         Render({"--fps", "10", "--loop", "0.5", "--crossfade", "0", "--out", "@/f"}), 0,
         "loop of 5 frames (0.500 s) with a hard cut (--crossfade 0): the last frame jumps to the first",
         FrameFiles("f", 5)},
        {"a hard cut has a plain clip's pre-roll",
         Render({"--fps", "10", "--loop", "0.5", "--crossfade", "0", "--preroll", "0.2", "--out", "@/f"}), 0,
         "pre-roll: 0.200 s (2 frames)", FrameFiles("f", 5)},
        {"no pre-roll for a hard cut",
         Render({"--fps", "10", "--loop", "0.5", "--crossfade", "0", "--out", "@/f"}), 0,
         "first\n  sub-steps", FrameFiles("f", 5)},
        {"a crossfade shorter than a frame",
         Render({"--fps", "10", "--loop", "0.5", "--crossfade", "0.01", "--out", "@/f"}),
         2,
         "--crossfade 0.01 gives no frame at this --fps",
         {}},
    });
}

// gallery reads its numbers with the same parser.
TEST_F(HostileRender, GalleryReadsItsNumbersWithTheSameParser) {
    RunRows({
        {"gallery zero seconds",
         Gallery({"--seconds", "0", "--out", "@/s.png"}),
         2,
         SecondsExpected + "0'",
         {}},
        {"gallery negative seconds",
         Gallery({"--seconds", "-1", "--out", "@/s.png"}),
         2,
         SecondsExpected + "-1'",
         {}},
        {"gallery nan seconds",
         Gallery({"--seconds", "nan", "--out", "@/s.png"}),
         2,
         SecondsExpected + "nan'",
         {}},
        {"gallery huge seconds",
         Gallery({"--seconds", "1e39", "--out", "@/s.png"}),
         2,
         SecondsExpected + "1e39'",
         {}},
    });
}

// A folder holds one render's frames.
TEST_F(HostileRender, AFramesFolderHoldsOneRender) {
    const std::string longName(300, 'a');
    RunRows({
        {"folder with older frames", Render({"--frames", "3", "--out", "@/f"}), 1,
         "already holds 10 frame(s) of another render (--overwrite replaces them once the new ones are all "
         "written)",
         FrameFiles("f", 10, {"f/notes.txt"}), TenOlderFrames, FramesOfSize(16, 16)},
        {"older frames overwritten", Render({"--frames", "3", "--out", "@/f", "--overwrite"}), 0,
         "rendered 3 frames", FrameFiles("f", 3, {"f/notes.txt"}), TenOlderFrames, FramesOfSize(8, 4)},
        // The old frames go only once the new ones are all written.
        {"--overwrite over a failed render keeps the old frames",
         Render({"--set", "Level=4", "--frames", "3", "--out", "@/f", "--overwrite"}), 5,
         "the plug-in failed to draw a frame", FrameFiles("f", 10, {"f/notes.txt"}), TenOlderFrames,
         FramesOfSize(16, 16)},
        {"folder name too long",
         Render({"--frames", "2", "--out", "@/" + longName + "/f"}),
         1,
         "cannot make the output folder " + (scratch / "row").string(),
         {}},
        {"folder name too long, the reason",
         Render({"--frames", "2", "--out", "@/" + longName}),
         1,
         ": File name too long",
         {}},
        {"a file in the folder's way",
         Render({"--frames", "2", "--out", "@/f"}),
         1,
         "cannot make the output folder",
         {"f"},
         [](const fs::path& dir) { WriteText(dir / "f", "x"); }},
    });
}

// gallery's sheet is one file, replaced only when asked.
TEST_F(HostileRender, GallerysSheetIsOneFileReplacedOnlyWhenAsked) {
    RunRows({
        {"existing sheet",
         Gallery({"--tile", "8x8", "--seconds", "0.1", "--out", "@/s.png"}),
         1,
         "s.png already exists (--overwrite replaces it)",
         {"s.png"},
         [](const fs::path& dir) { WritePicture(dir / "s.png", 1, 1); },
         [](const fs::path& dir) { EXPECT_EQ(PngSize(dir / "s.png"), std::make_pair(1, 1)); }},
        {"existing sheet overwritten",
         Gallery({"--tile", "8x8", "--seconds", "0.1", "--out", "@/s.png", "--overwrite"}),
         0,
         "written to",
         {"s.png"},
         [](const fs::path& dir) { WritePicture(dir / "s.png", 1, 1); },
         [](const fs::path& dir) { EXPECT_NE(PngSize(dir / "s.png"), std::make_pair(1, 1)); }},
        {"gallery of one frame each",
         Gallery({"--tile", "8x8", "--seconds", "0.05", "--out", "@/s.png"}),
         0,
         "3 Mode elements, 1 frame each",
         {"s.png"}},
        {"a sweep of given values",
         {"gallery", FAKE_PLUGIN, "--over", "Level=0,1", "--tile", "8x8", "--seconds", "0.05", "--out",
          "@/s.png"},
         0,
         "gallery of 2 Level values, 1 frame each",
         {"s.png"}},
        {"an option swept over some elements",
         {"gallery", FAKE_PLUGIN, "--over", "Mode=Blue,0", "--tile", "8x8", "--seconds", "0.05", "--out",
          "@/s.png"},
         0,
         "gallery of 2 Mode values",
         {"s.png"}},
        {"a value a parameter cannot take",
         {"gallery", FAKE_PLUGIN, "--over", "Level=0,,1", "--out", "@/s.png"},
         2,
         "--over: Level needs a number, not ''",
         {}},
        {"no such parameter to sweep",
         {"gallery", FAKE_PLUGIN, "--over", "Nope=1", "--out", "@/s.png"},
         2,
         "--over: unknown parameter 'Nope'",
         {}},
        {"swept and set",
         {"gallery", FAKE_PLUGIN, "--over", "Level=0,1", "--set", "level=1", "--out", "@/s.png"},
         2,
         "--over Level sweeps it: leave it out of --set",
         {}},
        {"not an option and no values",
         {"gallery", FAKE_PLUGIN, "--over", "Level", "--out", "@/s.png"},
         2,
         "no option parameter 'Level' with elements to show; give values for any other (--over Name=a,b,c)",
         {}},
        {"sheet onto a folder",
         Gallery({"--out", "@/d"}),
         1,
         "is a folder",
         {"d/keep"},
         [](const fs::path& dir) { WriteText(dir / "d" / "keep", "x"); }},
    });
}

// A failing frame says why, from the host's checks, before failing.
TEST_F(HostileRender, AFailingFrameSaysWhatTheChecksSaw) {
    RunRows({
        {"failing frame",
         Render({"--set", "Level=4", "--frames", "3", "--out", "@/f"}),
         5,
         "error: after ProcessOpenGL: GL error: GL_INVALID_ENUM",
         {}},
        {"failing gallery frame",
         Gallery({"--set", "Level=4", "--out", "@/s.png"}),
         5,
         "error: after ProcessOpenGL: GL error: GL_INVALID_ENUM",
         {}},
    });
}

TEST_F(HostileRender, FailingFrameSaysWhyBeforeItFails) {
    const Finished o = [&] {
        testsupport::Child child = testsupport::Start({FFGL_HOST, "render", FAKE_PLUGIN, "--set", "Level=4",
                                                       "--frames", "3", "--out", (scratch / "f").string()});
        return testsupport::Wait(child, RowTimeoutSeconds);
    }();
    const size_t cause = o.err.find("GL_INVALID_ENUM");
    const size_t failure = o.err.find("the plug-in failed to draw a frame (frame 0)");
    ASSERT_NE(cause, std::string::npos) << o.err;
    ASSERT_NE(failure, std::string::npos) << o.err;
    EXPECT_LT(cause, failure) << o.err;
}

TEST_F(HostileRender, SlowRealTimeRenderSaysHowMuchClockPassed) {
    // At 1000 fps no frame of a megapixel, read back and written as PNG,
    // starts on time: the report must say how long the plug-in's clock ran.
    const Finished o = [&] {
        testsupport::Child child =
            testsupport::Start({FFGL_HOST, "render", FAKE_PLUGIN, "--size", "1024x1024", "--fps", "1000",
                                "--frames", "12", "--out", (scratch / "f").string()});
        return testsupport::Wait(child, RowTimeoutSeconds);
    }();
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("passed between the first and the last frame, the clip plays that in 0.011 s"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("started late"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("--offline gives every frame its exact time"), std::string::npos) << o.out;
    // The clock that passed, read from the report, is longer than the clip's 11 ms.
    const size_t colon = o.out.find("real-time clock: ");
    ASSERT_NE(colon, std::string::npos) << o.out;
    EXPECT_GT(std::stod(o.out.substr(colon + 17)), 0.011) << o.out;
}

TEST_F(HostileRender, RealTimeReportCountsTheRenderedSpanOnly) {
    // Three frames at 10 fps after a pre-roll of 3 s: the report covers the
    // 0.2 s between the first and the last frame, not the pre-roll before them.
    const Finished o = [&] {
        testsupport::Child child =
            testsupport::Start({FFGL_HOST, "render", FAKE_PLUGIN, "--size", "8x4", "--fps", "10", "--frames",
                                "3", "--preroll", "3", "--out", (scratch / "f").string()});
        return testsupport::Wait(child, RowTimeoutSeconds);
    }();
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("the clip plays that in 0.200 s"), std::string::npos) << o.out;
    for (const std::string head : {"real-time clock: ", "wall time "}) {
        const size_t at = o.out.find(head);
        ASSERT_NE(at, std::string::npos) << o.out;
        EXPECT_LT(std::stod(o.out.substr(at + head.size())), 3.0) << head << "\n" << o.out;
    }
}

// --- the video writer ------------------------------------------------------------

TEST_F(HostileRender, VideoWriterRows) {
    const std::string ffmpeg = tools::common::FindOnPath("ffmpeg");
    const std::string ffprobe = tools::common::FindOnPath("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty())
        GTEST_SKIP() << "no ffmpeg and ffprobe on PATH: the fakes stand in for ffmpeg, the check is ffprobe";
    const std::string fake = FAKE_PLUGIN;
    // 256 x 256 RGB is 192 KiB a frame, more than a pipe holds.
    auto video = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"render",   fake, "--size",  "256x256", "--offline",
                                         "--frames", "20", "--video", "@/v.mp4"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct FakeRow {
        HostileRow row;
        std::string script;
        // Before ffgl-host on the command line: how it is started.
        std::vector<std::string> starter = {};
    };
    // The output is ffmpeg's last argument, "file:PATH".
    const std::string writesOutput = "for a; do out=$a; done; cat >/dev/null; printf new > \"${out#file:}\"";
    // The real ffmpeg, run by the fake (whose name comes first on PATH).
    const std::string real = "'" + ffmpeg + "' \"$@\"";
    const std::string outName = "for a; do out=${a#file:}; done; ";
    auto oldVideo = [](const fs::path& dir) { WriteText(dir / "v.mp4", "old"); };
    // What a finished render must leave: 20 frames at 60 fps, read back.
    auto verified = [ffprobe](const fs::path& dir) {
        std::string error;
        EXPECT_TRUE(
            tools::render::VerifyVideo(ffprobe, (dir / "v.mp4").string(), 20, {60, 1}, INT64_MAX, &error))
            << error;
    };
    const std::string frameBytes = std::to_string(256 * 256 * 3);
    auto holds = [](const std::string& text) {
        return
            [text](const fs::path& dir) { EXPECT_EQ(testsupport::ReadFile((dir / "v.mp4").string()), text); };
    };
    const std::vector<FakeRow> rows = {
        {{"ffmpeg that never reads", video({"--stall-timeout", "1"}), 1, "(--stall-timeout)", {}},
         "exec sleep 600"},
        {{"ffmpeg that writes nothing", video({}), 1, "ffmpeg exited without writing", {}},
         "exec cat >/dev/null"},
        {{"ffmpeg killed by a signal", video({}), 1, "ffmpeg was killed by signal 9", {}},
         "cat >/dev/null; kill -KILL $$"},
        {{"ffmpeg on a full disk", video({}), 1, "No space left on device", {}},
         writesOutput + "; echo 'Error: No space left on device' >&2; exit 1"},
        {{"existing video",
          video({}),
          1,
          "already exists (--overwrite replaces it)",
          {"v.mp4"},
          oldVideo,
          holds("old")},
         writesOutput},
        {{"existing video overwritten",
          video({"--overwrite"}),
          0,
          "rendered 20 frames",
          {"v.mp4"},
          oldVideo,
          verified},
         "exec " + real},
        // ffmpeg 5.1 exits 0 when the disk fills while it writes the trailer:
        // the file is read back before it gets its name.
        {{"ffmpeg exits 0 after writing no video",
          video({}),
          1,
          "ffmpeg exited 0 but the video is not readable",
          {}},
         writesOutput},
        // Cut at the end: the packets the index lists are no longer all there.
        {{"ffmpeg exits 0 after a cut trailer", video({}), 1, "ffmpeg exited 0 but the video holds", {}},
         outName + real + " && truncate -s -200 \"$out\""},
        {{"ffmpeg exits 0 with frames missing", video({}), 1, "the video holds 10 frames, not 20", {}},
         "head -c $((10 * " + frameBytes + ")) | " + real + "; cat >/dev/null"},
        {{"ffmpeg exits 0 with the wrong length",
          video({}),
          1,
          "the video lasts 0.667000 s, not 0.333333 s",
          {}},
         "for a; do shift; [ \"$a\" = 60/1 ] && a=30/1; set -- \"$@\" \"$a\"; done; exec " + real},
        // Found before the pre-roll, not after it: a pre-roll of a day would
        // outlast the row.
        {{"output refused before the pre-roll",
          video({"--preroll", "86400"}),
          1,
          "ffmpeg ended before the first frame (ffmpeg failed with exit code 1: Unable to find a suitable "
          "output format",
          {}},
         "echo 'Unable to find a suitable output format' >&2; exit 1"},
        {{"unwritable output before the plug-in loads",
          {"render", fake, "--size", "256x256", "--offline", "--preroll", "86400", "--frames", "20",
           "--video", "@/no/v.mp4"},
          1,
          "/no/v.mp4: No such file or directory",
          {}},
         "exec " + real},
        // Another render took the name while this one ran.
        {{"a second render to one output",
          video({}),
          1,
          "v.mp4 appeared while this run wrote it (another run?): that file is kept and this output is not "
          "(--overwrite replaces it)",
          {"v.mp4"},
          nullptr,
          holds("first")},
         outName + real + " && printf first > \"$(dirname \"$out\")/v.mp4\""},
        {{"a second render to one output, overwriting",
          video({"--overwrite"}),
          0,
          "rendered 20 frames",
          {"v.mp4"},
          nullptr,
          verified},
         outName + real + " && printf first > \"$(dirname \"$out\")/v.mp4\""},
        {{"--overwrite over a failed render keeps the old video",
          video({"--overwrite"}),
          1,
          "ffmpeg failed with exit code 1",
          {"v.mp4"},
          oldVideo,
          holds("old")},
         "cat >/dev/null; exit 1"},
        // Progress is whole frames: a trickle is a stall. (A pipe frees its
        // space a page at a time, so a page is the smallest trickle there is.)
        {{"ffmpeg that takes a page every half second",
          video({"--stall-timeout", "2"}),
          1,
          "ffmpeg took no whole frame in 2 s and was stopped (--stall-timeout)",
          {}},
         "while dd bs=4096 count=1 status=none of=/dev/null; do sleep 0.5; done"},
        // Started with SIGCHLD ignored, the kernel reaps ffmpeg itself: its
        // failure must not pass for a success.
        {{"a failing ffmpeg with SIGCHLD ignored at start",
          video({}),
          1,
          "ffmpeg failed with exit code 1",
          {}},
         "cat >/dev/null; exit 1",
         {"env", "--ignore-signal=CHLD"}},
        // Under nohup, ffmpeg still gets every signal's default disposition: the
        // mask of ignored signals 1 to 28 (the C library keeps its own above).
        {{"ffmpeg's signals under nohup",
          video({}),
          1,
          "ffmpeg failed with exit code 1: ignored 0000000",
          {}},
         "awk '/^SigIgn/ { print \"ignored \" substr($2, 10) }' /proc/$$/status >&2; exit 1",
         {"env", "--ignore-signal=HUP", "--ignore-signal=PIPE"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const fs::path dir = RowDir(rows[i].row, i);
        const fs::path bin = FakeFfmpeg(scratch / ("bin" + std::to_string(i)), rows[i].script);
        std::vector<std::string> args = rows[i].starter;
        for (const std::string& a : toolstest::RowArgs(FFGL_HOST, rows[i].row.args, dir))
            args.push_back(a);
        testsupport::Child child = testsupport::Start(args, {Path(bin)});
        Expect(rows[i].row, dir, testsupport::Wait(child, RowTimeoutSeconds));
    }
}

// --- interruption ----------------------------------------------------------------

// Starts the command, waits until it has written at least one file matching
// frames (or for the given time when there is none to wait for), signals its
// whole process group as a terminal's Ctrl-C does, and waits for the end.
Finished Interrupt(const std::vector<std::string>& args, int signal, const fs::path& frames,
                   const std::vector<std::string>& env = {}) {
    testsupport::Child child = testsupport::Start(args, env);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto earliest = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        bool some = false;
        std::error_code ec;
        if (!frames.empty())
            for (fs::directory_iterator it(frames, ec), end; !ec && it != end; it.increment(ec))
                some = some || tools::render::IsFrameName(it->path().filename().string());
        if (some || (frames.empty() && now > earliest) || now > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (child.process)
        child.process->Signal(signal);
    return testsupport::Wait(child, RowTimeoutSeconds);
}

TEST_F(HostileRender, InterruptLeavesOnlyCompleteFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
        int exitCode;
        bool framesLeft;
    };
    // Large frames, so that the signal often lands while a file is being written.
    const std::vector<std::string> frames = {"render",   FAKE_PLUGIN, "--size", "1024x1024", "--offline",
                                             "--frames", "100000",    "--out",  "@/f"};
    const std::vector<Case> cases = {
        {"Ctrl-C during frames", frames, SIGINT, 130, true},
        {"Ctrl-C during frames, again", frames, SIGINT, 130, true},
        {"Ctrl-C during frames, a third time", frames, SIGINT, 130, true},
        {"SIGTERM during frames", frames, SIGTERM, 143, true},
        // The terminal closed, and Ctrl-\\.
        {"SIGHUP during frames", frames, SIGHUP, 129, true},
        {"SIGQUIT during frames", frames, SIGQUIT, 131, true},
        // Real time at a frame in 1000 s: the signal lands while the render
        // sleeps to the next frame, and must end the sleep, not wait it out.
        {"Ctrl-C between real-time frames",
         {"render", FAKE_PLUGIN, "--size", "1024x1024", "--fps", "0.001", "--frames", "3", "--out", "@/f"},
         SIGINT,
         130,
         true},
        {"Ctrl-C during a gallery",
         {"gallery", FAKE_PLUGIN, "--over", "Mode", "--tile", "64x64", "--seconds", "3600", "--out",
          "@/s.png"},
         SIGINT,
         130,
         false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        HostileRow row{c.what, c.args, c.exitCode, "interrupted", {}};
        const fs::path dir = RowDir(row, i);
        const Finished o = Interrupt(toolstest::RowArgs(FFGL_HOST, c.args, dir), c.signal,
                                     c.framesLeft ? dir / "f" : fs::path());
        EXPECT_FALSE(o.timedOut) << c.what;
        EXPECT_EQ(o.exitCode, c.exitCode) << c.what << " (signal " << o.signal << ")\n" << o.err;
        EXPECT_NE(o.err.find("interrupted"), std::string::npos) << o.err;
        const std::vector<std::string> left = Left(dir);
        if (c.framesLeft) {
            // Some frames, numbered from the first with no gap, each complete.
            ASSERT_FALSE(left.empty()) << c.what;
            EXPECT_EQ(left, FrameFiles("f", static_cast<int>(left.size()))) << c.what;
            for (const std::string& name : left)
                EXPECT_EQ(PngSize(dir / name), std::make_pair(1024, 1024)) << name;
        } else {
            EXPECT_TRUE(left.empty()) << c.what;
        }
    }
}

// nohup: a signal ignored at start stays ignored, and the run completes.
TEST_F(HostileRender, ASignalIgnoredAtStartStaysIgnored) {
    const fs::path dir = scratch / "nohup";
    fs::create_directories(dir);
    const Finished o = Interrupt({"env", "--ignore-signal=HUP", FFGL_HOST, "render", FAKE_PLUGIN, "--size",
                                  "1024x1024", "--offline", "--frames", "30", "--out", (dir / "f").string()},
                                 SIGHUP, dir / "f");
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.exitCode, 0) << "signal " << o.signal << "\n" << o.err;
    EXPECT_EQ(Left(dir), FrameFiles("f", 30));
}

TEST_F(HostileRender, InterruptedVideoLeavesNoFile) {
    if (tools::common::FindOnPath("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg is not on PATH";
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const fs::path dir = scratch / ("video" + std::to_string(signal));
        fs::create_directories(dir);
        const Finished o =
            Interrupt({FFGL_HOST, "render", FAKE_PLUGIN, "--size", "320x180", "--offline", "--frames",
                       "100000", "--video", (dir / "v.mp4").string(), "--out", (dir / "f").string()},
                      signal, dir / "f");
        EXPECT_FALSE(o.timedOut);
        EXPECT_EQ(o.exitCode, 128 + signal) << o.err;
        // The frames are complete files; the video, cut short, is not kept.
        for (const std::string& name : Left(dir))
            EXPECT_TRUE(tools::render::IsFrameName(fs::path(name).filename().string())) << name;
        EXPECT_FALSE(fs::exists(dir / "v.mp4"));
        CompletePngs(dir);
    }
}

// --- a full disk ------------------------------------------------------------------

// Runs each row inside a private mount namespace (unshare -rm) with a small
// tmpfs over the row's folder, filled to the last byte before the command
// runs; what is left is copied out to "left" before the namespace ends.
class FullDisk : public HostileRender {
  protected:
    void SetUp() override {
        HostileRender::SetUp();
        const testsupport::Outcome probe = testsupport::Run(
            {"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs " + scratch.string()});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no private mount namespace here (unshare -rm, mount -t tmpfs): " << probe.err;
    }
    // freeBytes: what the fill leaves free (whole pages of the tmpfs).
    void RunFull(const std::vector<HostileRow>& rows, const std::vector<std::string>& env = {},
                 int freeBytes = 0) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const fs::path dir = scratch / ("row" + std::to_string(i));
            const fs::path disk = dir / "disk";
            const fs::path left = dir / "left";
            fs::create_directories(disk);
            fs::create_directories(left);
            std::string command;
            for (const std::string& a : toolstest::RowArgs(FFGL_HOST, rows[i].args, disk))
                command += " '" + a + "'";
            const std::string script =
                "mount -t tmpfs -o size=64k tmpfs '" + disk.string() + "' || exit 99; " + "mkdir -p '" +
                disk.string() + "/f'; " + "head -c 1M /dev/zero > '" + disk.string() +
                "/fill' 2>/dev/null; " + "truncate -s -" + std::to_string(freeBytes) + " '" + disk.string() +
                "/fill'; " + command + "; rc=$?; rm '" + disk.string() + "/fill'; cp -a '" + disk.string() +
                "/.' '" + left.string() + "/'; exit $rc";
            testsupport::Child child = testsupport::Start({"unshare", "-rm", "sh", "-c", script}, env);
            Expect(rows[i], left, testsupport::Wait(child, RowTimeoutSeconds));
        }
    }
};

TEST_F(FullDisk, SaysSoAndLeavesNoPartialFile) {
    const std::string fake = FAKE_PLUGIN;
    RunFull({
        {"frames onto a full disk",
         // Frames and a sheet larger than stdio's buffer: stdio would say only "Write Error".
         {"render", fake, "--size", "1024x1024", "--background", "checker", "--offline", "--frames", "3",
          "--out", "@/f"},
         1,
         "f/frame-00000.png: No space left on device",
         {}},
        {"a sheet onto a full disk",
         {"gallery", fake, "--over", "Mode", "--tile", "960x540", "--seconds", "0.1", "--out", "@/s.png"},
         1,
         "/s.png: No space left on device",
         {}},
        // Refused before the first frame, with the figures.
        {"a loop whose crossfade has no room on the disk",
         {"render", fake, "--size", "64x64", "--loop", "1", "--crossfade", "0.5", "--out", "@/f"},
         1,
         "the loop's crossfade keeps 30 frames (492 kB) in a file beside the output until the loop's end, "
         "but ",
         {}},
        {"a still onto a full disk, named as the user gave it",
         {"render", fake, "--size", "1024x1024", "--still", "@/still.png"},
         1,
         "/still.png: No space left on device",
         {}},
    });
}

TEST_F(FullDisk, VideoSaysSoAndLeavesNoPartialFile) {
    if (tools::common::FindOnPath("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg is not on PATH";
    RunFull({{"a video onto a full disk",
              {"render", FAKE_PLUGIN, "--size", "64x64", "--offline", "--frames", "30", "--video", "@/v.mp4"},
              1,
              "No space left on device",
              {}}});
}

// A page free: the frames fit, the index that +faststart moves to the front
// does not, and ffmpeg 5.1 says so only as a warning and exits 0 unless -xerror.
TEST_F(FullDisk, AVideoWhoseTrailerFillsTheDiskIsNotKept) {
    const std::string ffmpeg = tools::common::FindOnPath("ffmpeg");
    if (ffmpeg.empty() || tools::common::FindOnPath("ffprobe").empty())
        GTEST_SKIP() << "no ffmpeg and ffprobe on PATH";
    const std::vector<std::string> args = {"render",   FAKE_PLUGIN, "--size",  "64x64",  "--offline",
                                           "--frames", "120",       "--video", "@/v.mp4"};
    RunFull({{"the trailer onto a full disk",
              args,
              1,
              "No space left on device: ffmpeg failed with exit code 1",
              {}}},
            {}, 4096);
    // Without -xerror, as an older build ran it: ffmpeg exits 0 and the read-back refuses the file.
    const fs::path bin = FakeFfmpeg(
        scratch / "bin",
        "for a; do shift; [ \"$a\" = -xerror ] || set -- \"$@\" \"$a\"; done; exec '" + ffmpeg + "' \"$@\"");
    RunFull({{"the trailer onto a full disk, ffmpeg exiting 0",
              args,
              1,
              "ffmpeg exited 0 but the video is not readable (ffprobe failed with exit code 1: file:" +
                  (scratch / "row0" / "disk" / "v.mp4").string() + ": Invalid data",
              {}}},
            {Path(bin)}, 4096);
}

// --- a FAT file system ----------------------------------------------------------

// Runs each row inside a private mount namespace (unshare -rm) on a FAT file
// system of its own (fusefat over an image made by mkfs.fat), whose rename
// cannot refuse to replace (renameat2 says EINVAL; only a name that exists
// already the kernel refuses itself, EEXIST) and which has no hard links
// (EPERM): the final name is claimed with a lock file beside it. The row's
// files are copied in from "seed" before the command runs and out to "left"
// after it.
class FatDisk : public HostileRender {
  protected:
    void SetUp() override {
        HostileRender::SetUp();
        image = scratch / "fat.img";
        const testsupport::Outcome made = testsupport::Run({"mkfs.fat", "-C", image.string(), "8192"});
        if (made.exitCode != 0)
            GTEST_SKIP() << "no mkfs.fat (dosfstools): " << made.err;
        fs::create_directories(scratch / "probe");
        const testsupport::Outcome probe =
            testsupport::Run({"unshare", "-rm", "sh", "-c",
                              "fusefat -o rw+ '" + image.string() + "' '" + (scratch / "probe").string() +
                                  "' && umount '" + (scratch / "probe").string() + "'"});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no FAT mount here (unshare -rm, fusefat, /dev/fuse): " << probe.err;
    }
    // ffmpeg: a fake ffmpeg's body, first on PATH; empty for none.
    void RunFat(const std::vector<std::pair<HostileRow, std::string>>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const HostileRow& row = rows[i].first;
            const fs::path dir = scratch / ("row" + std::to_string(i));
            const fs::path disk = dir / "disk", seed = dir / "seed", left = dir / "left";
            for (const fs::path& d : {disk, seed, left})
                fs::create_directories(d);
            fs::copy_file(image, dir / "fat.img");
            if (row.prepare)
                row.prepare(seed);
            std::string command;
            for (const std::string& a : toolstest::RowArgs(FFGL_HOST, row.args, disk))
                command += " '" + a + "'";
            const std::string script = "fusefat -o rw+ '" + (dir / "fat.img").string() + "' '" +
                                       disk.string() + "' >/dev/null || exit 99; cp -r '" + seed.string() +
                                       "/.' '" + disk.string() + "/'; " + command + "; rc=$?; cp -r '" +
                                       disk.string() + "/.' '" + left.string() + "/'; umount '" +
                                       disk.string() + "'; exit $rc";
            std::vector<std::string> env;
            if (!rows[i].second.empty())
                env.push_back(Path(FakeFfmpeg(dir / "bin", rows[i].second)));
            testsupport::Child child = testsupport::Start({"unshare", "-rm", "sh", "-c", script}, env);
            Expect(row, left, testsupport::Wait(child, RowTimeoutSeconds));
        }
    }
    fs::path image;
};

// Frames claim their names one by one; older ones are replaced only once
// all the new ones are written.
TEST_F(FatDisk, FramesAreClaimedWithoutReplacingUnlessOverwriting) {
    RunFat({
        {{"frames onto FAT", Render({"--frames", "3", "--out", "@/f"}), 0, "rendered 3 frames",
          FrameFiles("f", 3)},
         ""},
        {{"older frames on FAT overwritten", Render({"--frames", "3", "--out", "@/f", "--overwrite"}), 0,
          "rendered 3 frames", FrameFiles("f", 3, {"f/notes.txt"}), TenOlderFrames, FramesOfSize(8, 4)},
         ""},
    });
}

TEST_F(FatDisk, ASecondRenderToOneVideoFailsUnlessOverwriting) {
    const std::string ffmpeg = tools::common::FindOnPath("ffmpeg");
    const std::string ffprobe = tools::common::FindOnPath("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty())
        GTEST_SKIP() << "no ffmpeg and ffprobe on PATH";
    const std::vector<std::string> video = {"render",   FAKE_PLUGIN, "--size",  "64x64",  "--offline",
                                            "--frames", "20",        "--video", "@/v.mp4"};
    std::vector<std::string> overwriting = video;
    overwriting.push_back("--overwrite");
    const std::string real = "'" + ffmpeg + "' \"$@\"";
    // The real ffmpeg, then another run's file under the final name.
    const std::string another =
        "for a; do out=${a#file:}; done; " + real + " && printf first > \"$(dirname \"$out\")/v.mp4\"";
    auto verified = [ffprobe](const fs::path& dir) {
        std::string error;
        EXPECT_TRUE(
            tools::render::VerifyVideo(ffprobe, (dir / "v.mp4").string(), 20, {60, 1}, INT64_MAX, &error))
            << error;
    };
    RunFat({
        {{"a video onto FAT", video, 0, "rendered 20 frames", {"v.mp4"}, nullptr, verified}, "exec " + real},
        {{"a second render to one video on FAT",
          video,
          1,
          "v.mp4 appeared while this run wrote it (another run?): that file is kept and this output is not "
          "(--overwrite replaces it)",
          {"v.mp4"},
          nullptr,
          [](const fs::path& dir) { EXPECT_EQ(testsupport::ReadFile((dir / "v.mp4").string()), "first"); }},
         another},
        {{"a second render to one video on FAT, overwriting",
          overwriting,
          0,
          "rendered 20 frames",
          {"v.mp4"},
          nullptr,
          verified},
         another},
        // A run that is finishing that name holds its lock; a crashed one
        // left it, and the message says what to do.
        {{"a lock file beside the video on FAT",
          video,
          1,
          "another run is finishing " + (scratch / "row3" / "disk" / "v.mp4").string() + " (its lock file " +
              (scratch / "row3" / "disk" / ".v.mp4.lock").string() + " exists; remove it if no run is)",
          {".v.mp4.lock"},
          [](const fs::path& seed) { WriteText(seed / ".v.mp4.lock", ""); }},
         "exec " + real},
    });
}

} // namespace
