// The ffmpeg child, against small shell scripts that stand in for ffmpeg and
// misbehave in one way each: the user's file name stays one argument, and a
// child that dies, stalls, fills the disk or writes nothing is reported with
// its cause, never a crash or a hang, and leaves no file under either name.
#include "tools/render/RenderVideo.h"
#include "tests/tools/ScratchTest.h"

#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tools::render::VideoPipe;
using tools::render::VideoRequest;

TEST(FfmpegArguments, OutputNameIsOneFileArgument) {
    const std::string name = "-my video; rm -rf x $(id) `id` 'q'.mp4";
    const tools::render::VideoFormat format{tools::render::FindCodec("h264"), {96, 54}, {30000, 1001}};
    const std::vector<std::string> args = tools::render::FfmpegArguments(format, name);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), "file:" + name);
    EXPECT_EQ(std::count_if(args.begin(), args.end(),
                            [&](const std::string& a) { return a.find(name) != std::string::npos; }),
              1);
    auto after = [&](const std::string& flag) {
        auto it = std::find(args.begin(), args.end(), flag);
        return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
    };
    EXPECT_EQ(after("-s"), "96x54");
    EXPECT_EQ(after("-r"), "30000/1001");
    EXPECT_EQ(after("-pix_fmt"), "rgb24");
    EXPECT_EQ(after("-c:v"), "libx264");
    EXPECT_EQ(after("-i"), "pipe:0");
}

host::Image Frame(int w, int h, int channels = 3) {
    host::Image f;
    f.width = w;
    f.height = h;
    f.channels = channels;
    f.pixels.assign(static_cast<size_t>(w) * h * channels, 7);
    return f;
}

class VideoPipeTest : public toolstest::ScratchTest {
  protected:
    // A stand-in for ffmpeg: body runs with the output name ("file:" cut off)
    // in $out.
    std::string Fake(const std::string& body) {
        const fs::path script = scratch / "fake-ffmpeg";
        std::ofstream(script) << "#!/bin/sh\nfor a; do out=\"${a#file:}\"; done\n" << body << "\n";
        chmod(script.c_str(), 0755);
        return script.string();
    }
    // The real ffmpeg behind the fake's name, or empty (and the test skipped) without one.
    std::string Real() {
        return tools::common::FindOnPath("ffprobe").empty() ? "" : Fake("exec ffmpeg \"$@\"");
    }
    VideoRequest Request(const std::string& program, double stall = 5, std::int64_t frames = 1) {
        VideoRequest r;
        r.frames = frames;
        r.ffmpeg = program;
        r.ffprobe = tools::common::FindOnPath("ffprobe");
        r.format = {tools::render::FindCodec("h264"), {64, 64}, {30, 1}};
        r.file = (scratch / "clip.mp4").string();
        r.stallSeconds = stall;
        return r;
    }
    // Only the fake program, whatever the pipe left behind.
    std::vector<std::string> Left() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(scratch))
            if (e.path().filename() != "fake-ffmpeg")
                names.push_back(e.path().filename().string());
        return names;
    }
    // Writes frames until one fails (at most count); the last error.
    std::string Feed(VideoPipe& video, int count) {
        std::string error;
        for (int i = 0; i < count; ++i)
            if (!video.Write(Frame(64, 64), &error))
                return error;
        return "";
    }
};

TEST_F(VideoPipeTest, ChildrenThatFailAreReportedWithTheirCause) {
    struct Case {
        const char* body;
        const char* says;
    };
    const Case cases[] = {
        {"exit 1", "exit code 1"},
        {"echo 'Error: something broke' >&2; exit 3", "exit code 3: Error: something broke"},
        {"cat >/dev/null; echo \"$out: No space left on device\" >&2; exit 1", "No space left on device"},
        {"cat >/dev/null; kill -9 $$", "killed by signal 9"},
        {"cat >/dev/null; exit 0", "exited without writing"},
        {"cat >/dev/null; : > \"$out\"; exit 0", "exited without writing"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto video = VideoPipe::Start(Request(Fake(c.body)), &error);
        ASSERT_TRUE(video) << error;
        const std::string writeError = Feed(*video, 8);
        const bool finished = video->Finish(&error);
        EXPECT_FALSE(finished) << c.body;
        const std::string said = writeError + " | " + error;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.body << ": " << said;
        video.reset();
        EXPECT_TRUE(Left().empty()) << c.body << ": " << Left().front();
    }
}

TEST_F(VideoPipeTest, AWellBehavedChildGivesTheFinalName) {
    const std::string real = Real();
    if (real.empty())
        GTEST_SKIP() << "no ffmpeg and ffprobe on PATH";
    std::string error;
    auto video = VideoPipe::Start(Request(real, 5, 3), &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(Feed(*video, 3), "");
    ASSERT_TRUE(video->Finish(&error)) << error;
    EXPECT_EQ(Left(), std::vector<std::string>{"clip.mp4"});
}

TEST_F(VideoPipeTest, AChildThatTakesATrickleIsStalled) {
    std::string error;
    // A page every 0.3 s, the smallest step a pipe frees space in: progress
    // all the time, yet a 12 KiB frame takes 0.9 s.
    auto video = VideoPipe::Start(
        Request(Fake("touch \"$out\"; while dd bs=4096 count=1 status=none of=/dev/null; do sleep 0.3; done"),
                0.5),
        &error);
    ASSERT_TRUE(video) << error;
    const std::string writeError = Feed(*video, 64);
    EXPECT_NE(writeError.find("took no whole frame in 0.5 s"), std::string::npos) << writeError;
    video.reset();
    EXPECT_TRUE(Left().empty());
}

TEST_F(VideoPipeTest, AStalledChildIsStoppedAfterTheTimeout) {
    std::string error;
    // Never reads; the pipe fills after a few frames.
    auto video = VideoPipe::Start(Request(Fake("touch \"$out\"; exec sleep 60"), 0.3), &error);
    ASSERT_TRUE(video) << error;
    const std::string writeError = Feed(*video, 64);
    EXPECT_NE(writeError.find("took no whole frame in 0.3 s"), std::string::npos) << writeError;
    video.reset();
    EXPECT_TRUE(Left().empty());
}

TEST_F(VideoPipeTest, AChildThatNeverFinishesIsStoppedAfterTheTimeout) {
    std::string error;
    auto video = VideoPipe::Start(Request(Fake("cat > \"$out\"; exec sleep 60"), 0.3), &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(Feed(*video, 2), "");
    EXPECT_FALSE(video->Finish(&error));
    EXPECT_NE(error.find("wrote nothing for 0.3 s after the last frame"), std::string::npos) << error;
    video.reset();
    EXPECT_TRUE(Left().empty());
}

TEST_F(VideoPipeTest, DroppingAnUnfinishedVideoStopsTheChildAndRemovesTheFile) {
    std::string error;
    const fs::path pidFile = scratch / "pid";
    auto video = VideoPipe::Start(
        Request(Fake("echo $$ > " + pidFile.string() + "; touch \"$out\"; exec sleep 60")), &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(Feed(*video, 2), "");
    long pid = 0;
    for (int i = 0; i < 200 && pid == 0; ++i) {
        std::ifstream(pidFile) >> pid;
        usleep(10000);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), 0), 0);
    video.reset();
    // Reaped: no such process any more.
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0);
    fs::remove(pidFile);
    EXPECT_TRUE(Left().empty());
}

TEST_F(VideoPipeTest, AnExistingFileIsKeptUnlessOverwriting) {
    const std::string real = Real();
    if (real.empty())
        GTEST_SKIP() << "no ffmpeg and ffprobe on PATH";
    std::ofstream(scratch / "clip.mp4") << "old";
    std::string error;
    EXPECT_FALSE(VideoPipe::Start(Request(real), &error));
    EXPECT_NE(error.find("already exists (--overwrite replaces it)"), std::string::npos) << error;
    VideoRequest again = Request(real);
    again.overwrite = true;
    auto video = VideoPipe::Start(again, &error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(Feed(*video, 1), "");
    // Until finished, the old file is untouched.
    EXPECT_EQ(fs::file_size(scratch / "clip.mp4"), 3u);
    ASSERT_TRUE(video->Finish(&error)) << error;
    EXPECT_GT(fs::file_size(scratch / "clip.mp4"), 3u);
}

TEST_F(VideoPipeTest, AnInterruptEndsAWriteThatWouldBlock) {
    const std::string fake = Fake("exec sleep 60");
    // In a child of its own: the interrupt flag, once set, stays set.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tools::common::InstallInterruptHandlers();
        std::string error;
        // Never reads, and the stall timeout is far off: only the interrupt ends the wait.
        auto video = VideoPipe::Start(Request(fake, 60), &error);
        if (!video)
            _exit(10);
        const pthread_t writer = pthread_self();
        std::thread interrupter([writer] {
            usleep(200000);
            pthread_kill(writer, SIGINT);
        });
        const std::int64_t before = tools::common::RealMonotonicNs();
        const std::string writeError = Feed(*video, 64);
        interrupter.join();
        if (writeError != "interrupted")
            _exit(11);
        if (tools::common::RealMonotonicNs() - before > 10000000000)
            _exit(12);
        video.reset();
        _exit(Left().empty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 11: the write did not say it was interrupted; 12: it took the stall
    // timeout; 13: the temporary file stayed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With SIGCHLD ignored the kernel reaps the child and waitpid says ECHILD:
// no exit status, so no video to trust. In a child process, whose
// dispositions are its own.
TEST_F(VideoPipeTest, AChildWhoseStatusIsLostIsAFailure) {
    const std::string fake = Fake("cat > \"$out\"; exit 0");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGCHLD, SIG_IGN);
        std::string error;
        auto video = VideoPipe::Start(Request(fake), &error);
        if (!video)
            _exit(10);
        Feed(*video, 2);
        if (video->Finish(&error))
            _exit(11);
        if (error.find("ffmpeg's exit status is unknown (No child processes)") == std::string::npos)
            _exit(12);
        video.reset();
        _exit(Left().empty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 11: counted as a success; 12: another reason given; 13: a file stayed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(VideoPipeTest, WrongFrameShapeIsRefused) {
    std::string error;
    auto video = VideoPipe::Start(Request(Fake("cat > \"$out\"")), &error);
    ASSERT_TRUE(video) << error;
    EXPECT_FALSE(video->Write(Frame(64, 65), &error));
    EXPECT_FALSE(video->Write(Frame(64, 64, 4), &error));
}

TEST_F(VideoPipeTest, MissingProgramFailsToStart) {
    std::string error;
    EXPECT_FALSE(VideoPipe::Start(Request("/nonexistent/ffmpeg"), &error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
}

TEST_F(VideoPipeTest, EncodersAreLookedUpInFfmpegsList) {
    const std::string fake =
        Fake("echo 'Encoders:'; echo ' V....D libx264              H.264'; echo ' V.S... "
             "hap                  Vidvox Hap'");
    std::string error;
    EXPECT_TRUE(tools::render::FfmpegHasEncoder(fake, "hap", &error)) << error;
    EXPECT_TRUE(tools::render::FfmpegHasEncoder(fake, "libx264", &error)) << error;
    EXPECT_FALSE(tools::render::FfmpegHasEncoder(fake, "libx26", &error));
    EXPECT_FALSE(tools::render::FfmpegHasEncoder(fake, "ffv1", &error));
    EXPECT_NE(error.find("has no ffv1 encoder"), std::string::npos) << error;
}

} // namespace
