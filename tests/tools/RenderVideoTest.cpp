// The ffmpeg child: the user's file name stays one argument whatever it
// holds, and a child that dies or fails is reported, never a crash.
#include "tools/render/RenderVideo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FfmpegArguments, OutputNameIsOneFileArgument) {
    const std::string name = "-my video; rm -rf x $(id) `id` 'q'.mp4";
    const std::vector<std::string> args = tools::render::FfmpegArguments(name, 96, 54, {30000, 1001});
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

TEST(FindOnPath, FindsProgramsAndNothingElse) {
    EXPECT_FALSE(tools::render::FindOnPath("sh").empty());
    EXPECT_TRUE(tools::render::FindOnPath("zel-no-such-program-here").empty());
    EXPECT_TRUE(tools::render::FindOnPath("").empty());
}

host::Image Frame(int w, int h) {
    host::Image f;
    f.width = w;
    f.height = h;
    f.channels = 3;
    f.pixels.assign(static_cast<size_t>(w) * h * 3, 7);
    return f;
}

TEST(VideoPipe, AChildThatQuitsIsAnErrorNotASignal) {
    std::string error;
    auto video = tools::render::VideoPipe::Start("/bin/false", "x.mp4", 256, 256, {30, 1}, &error);
    ASSERT_TRUE(video) << error;
    // Enough frames to fill the pipe after the child has gone.
    bool wrote = true;
    for (int i = 0; i < 64 && wrote; ++i)
        wrote = video->Write(Frame(256, 256), &error);
    EXPECT_FALSE(wrote);
    EXPECT_NE(error.find("ffmpeg stopped reading"), std::string::npos) << error;
    EXPECT_FALSE(video->Finish(&error));
    EXPECT_NE(error.find("exit code 1"), std::string::npos) << error;
}

TEST(VideoPipe, WrongFrameShapeIsRefused) {
    std::string error;
    auto video = tools::render::VideoPipe::Start("/bin/true", "x.mp4", 4, 4, {30, 1}, &error);
    ASSERT_TRUE(video) << error;
    EXPECT_FALSE(video->Write(Frame(4, 5), &error));
}

TEST(VideoPipe, MissingProgramFailsToStart) {
    std::string error;
    EXPECT_FALSE(tools::render::VideoPipe::Start("/nonexistent/ffmpeg", "x.mp4", 4, 4, {30, 1}, &error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
}

} // namespace
