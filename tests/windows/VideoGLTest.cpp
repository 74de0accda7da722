// render --video on Windows when ffmpeg.exe misbehaves: a copy of
// ffgl-host.exe with a fake ffmpeg.exe beside it (ChildProgram.cpp), which it
// must prefer to the real one on PATH, and the real ffprobe.exe on PATH to
// read back what the fake wrote. Each failure is named, and leaves no file.
#include "support/Subprocess.h"
#include "tools/common/OfflineClock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WindowsVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(WINDOWS_FFMPEG_DIR) / "ffprobe.exe"))
            << "no ffprobe.exe in " << WINDOWS_FFMPEG_DIR << ": scripts/build-windows.sh fetches it";
        root = fs::temp_directory_path() / ("zel-video-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        tool = root / "tool";
        out = root / "out";
        fs::create_directories(tool);
        fs::create_directories(out);
        fs::copy_file(FFGL_HOST_EXE, tool / "ffgl-host.exe");
        fs::copy_file(CHILD_PROGRAM, tool / "ffmpeg.exe");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, tool, out;
};

// Whether the process with this id has ended within 10 s (or was never there).
bool Ended(DWORD id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

TEST_F(WindowsVideo, AFailingFfmpegIsNamedAndLeavesNoFile) {
    const struct {
        const char* fake;
        const char* encoders;
        const char* codec;
        const char* file;
        std::string says;
    } rows[] = {
        // The ffmpeg beside the tool is the one asked, not the real one on PATH.
        {"broken", "libx264", "hap-alpha", "v.mov",
         (tool / "ffmpeg.exe").string() + ") has no hap encoder, which --codec hap-alpha needs"},
        // Exit 0 over a file that is no video: ffprobe's check before the rename.
        {"broken", "libx264", "h264", "v.mp4", "ffmpeg exited 0 but the video is not readable"},
        {"stall", "libx264", "h264", "v.mp4",
         "ffmpeg took no whole frame in 1 s and was stopped (--stall-timeout)"},
        {"fail", "libx264", "h264", "v.mp4", "ffmpeg failed with exit code 1: Conversion failed!"},
        {"crash", "libx264", "h264", "v.mp4", "ffmpeg crashed with exception 0xC0000005 (access violation)"},
    };
    const fs::path idFile = root / "fake-id";
    for (const auto& row : rows) {
        fs::remove(idFile);
        const std::string file = (out / row.file).string();
        const testsupport::Outcome o = testsupport::Run(
            {(tool / "ffgl-host.exe").string(), "render", ZEL_MODULE_PATH, "--size", "128x72", "--frames",
             "12", "--offline", "--codec", row.codec, "--stall-timeout", "1", "--video", file},
            {std::string("ZEL_FAKE_FFMPEG=") + row.fake,
             std::string("ZEL_FAKE_FFMPEG_ENCODERS=") + row.encoders,
             "ZEL_FAKE_FFMPEG_ID=" + idFile.string()});
        EXPECT_EQ(o.exitCode, 1) << row.fake << "\n" << o.err;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << row.fake << "\n" << o.err;
        EXPECT_TRUE(fs::is_empty(out)) << row.fake << ": " << fs::directory_iterator(out)->path().string();
        DWORD id = 0;
        std::ifstream(idFile) >> id;
        if (id != 0) {
            EXPECT_TRUE(Ended(id)) << row.fake << ": ffmpeg outlived the render";
        }
        for (const auto& e : fs::directory_iterator(out))
            fs::remove(e.path());
    }
}

} // namespace
