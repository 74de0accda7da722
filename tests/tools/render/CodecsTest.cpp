// The codec table and what it asks of names, sizes and ffmpeg's command line.
#include "tools/render/Codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using tools::render::Codec;
using tools::render::FindCodec;

std::string After(const std::vector<std::string>& args, const std::string& flag) {
    auto it = std::find(args.begin(), args.end(), flag);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
}

// What each codec writes is checked by decoding its files (RenderClipsGLTest).
TEST(Codecs, NamesAreExact) {
    for (const Codec& c : tools::render::Codecs())
        EXPECT_EQ(FindCodec(c.name), &c) << c.name;
    EXPECT_EQ(FindCodec("H264"), nullptr);
    EXPECT_EQ(FindCodec("list"), nullptr);
}

TEST(Codecs, ListShowsEveryCodecOnce) {
    const std::string list = tools::render::CodecList();
    for (const Codec& c : tools::render::Codecs())
        EXPECT_NE(list.find("\n" + std::string(c.name) + " "), std::string::npos) << c.name;
}

TEST(Codecs, HapRefusesSidesThatAreNotMultiplesOf4AndNamesTheNearest) {
    const Codec& hap = *FindCodec("hap-alpha");
    struct Row {
        tools::common::Size size;
        const char* says; // empty: accepted
    };
    const Row rows[] = {
        {{64, 36}, ""},
        {{1920, 1080}, ""},
        {{97, 55}, "multiples of 4, not 97x55: the nearest are 96x52 or 100x56"},
        {{1920, 1081}, "not 1920x1081: the nearest are 1920x1080 or 1920x1084"},
        {{3, 3}, "not 3x3: the nearest are 4x4"},
    };
    for (const Row& r : rows) {
        const std::string problem = tools::render::SizeProblem(hap, r.size);
        if (*r.says == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(r.says), std::string::npos) << problem;
    }
    EXPECT_EQ(tools::render::SizeProblem(*FindCodec("prores4444"), {97, 55}), "");
}

TEST(Codecs, OddSidesArePaddedForH264Only) {
    EXPECT_EQ(tools::render::EncodedSize(*FindCodec("h264"), {97, 55}), (tools::common::Size{98, 56}));
    EXPECT_EQ(tools::render::EncodedSize(*FindCodec("h264"), {96, 54}), (tools::common::Size{96, 54}));
    EXPECT_EQ(tools::render::EncodedSize(*FindCodec("vp9-alpha"), {97, 55}), (tools::common::Size{97, 55}));
    const std::string filters =
        After(tools::render::FfmpegArguments({FindCodec("h264"), {97, 55}, {30, 1}}, "x"), "-vf");
    EXPECT_EQ(filters.rfind("pad=ceil(iw/2)*2:ceil(ih/2)*2,", 0), 0u) << filters;
}

TEST(Codecs, TheExtensionMustBeTheCodecs) {
    const Codec& prores = *FindCodec("prores4444");
    EXPECT_EQ(tools::render::ExtensionProblem(prores, "a/clip.mov"), "");
    EXPECT_EQ(tools::render::ExtensionProblem(prores, "CLIP.MOV"), "");
    for (const char* wrong : {"clip.mp4", "clip", "mov", "clip.mov.webm"}) {
        const std::string problem = tools::render::ExtensionProblem(prores, wrong);
        EXPECT_NE(problem.find("--codec prores4444 writes .mov files"), std::string::npos) << problem;
    }
    EXPECT_NE(tools::render::ExtensionProblem(prores, "out/clip.mp4").find("name the video out/clip.mov"),
              std::string::npos);
}

// A trailing slash names a folder: the suggestion is the file meant.
TEST(Codecs, SuggestedNamesAreFileNames) {
    struct Row {
        const char* given;
        const char* suggested;
    };
    const Row rows[] = {
        {"clip.mp4/", "clip.mp4"}, {"out/clip.MP4//", "out/clip.MP4"},
        {"clip.mov/", "clip.mp4"}, {"clip.mov", "clip.mp4"},
        {"clip", "clip.mp4"},      {"", "clip.mp4"},
        {"/", "clip.mp4"},         {"./", "./clip.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tools::render::SuggestedName(r.given, ".mp4"), r.suggested) << r.given;
    // An existing folder gets the file inside it.
    EXPECT_EQ(tools::render::SuggestedName("/tmp/", ".mov"), "/tmp/clip.mov");
}

} // namespace
