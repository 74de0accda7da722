// Clips as a media server gets them: every codec's file decoded back by
// ffmpeg and compared with the PNG frames of the same offline render, loops
// whose seam is no jump, stills, the pre-roll and sub-steps, and the command
// lines that are refused. Runs ffgl-host as a subprocess; ffmpeg decodes.
#include "host/Png.h"
#include "support/Subprocess.h"
#include "tests/tools/ScratchTest.h"
#include "tools/render/Codecs.h"
#include "tools/render/RenderVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;

using Frame = std::vector<std::uint8_t>; // RGBA, top row first

constexpr int W = 64;
constexpr int H = 36;

bool FfmpegMissing() {
    return tools::common::FindOnPath("ffmpeg").empty() || tools::common::FindOnPath("ffprobe").empty();
}

Frame Premultiplied(const Frame& straight) {
    Frame p = straight;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<std::uint8_t>((straight[i + c] * straight[i + 3] + 127) / 255);
    return p;
}

// Mean absolute difference per channel value.
double MeanStep(const Frame& a, const Frame& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return a.empty() ? 0 : sum / static_cast<double>(a.size());
}

int MaxStep(const Frame& a, const Frame& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        most = std::max(most, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    return most;
}

class Clips : public toolstest::ScratchTest {
  protected:
    void SetUp() override {
        if (FfmpegMissing())
            GTEST_SKIP() << "ffmpeg and ffprobe are not on PATH: nothing can encode or decode the clips";
        ScratchTest::SetUp();
    }
    // The tool under test: this build's, or the command in ZEL_FFGL_HOST
    // (its words apart at '|'), with the module in ZEL_CLIP_MODULE: the
    // Windows build runs the codec tests on ffgl-host.exe and the DLL under
    // Wine that way, decoding with this machine's ffmpeg.
    Outcome Host(std::vector<std::string> args) {
        std::vector<std::string> command = {FFGL_HOST};
        if (const char* other = std::getenv("ZEL_FFGL_HOST")) {
            command.clear();
            std::istringstream words(other);
            for (std::string word; std::getline(words, word, '|');)
                command.push_back(word);
        }
        args.insert(args.begin(), command.begin(), command.end());
        return testsupport::Run(args);
    }
#ifdef ZEL_PLUGIN
    static std::string Module() {
        const char* other = std::getenv("ZEL_CLIP_MODULE");
        return other ? other : ZEL_PLUGIN;
    }
#endif
    // Every frame of a video as RGBA, decoded the way players decode it.
    std::vector<Frame> Decode(const fs::path& video, int w = W, int h = H) {
        std::vector<std::string> args = {tools::common::FindOnPath("ffmpeg"), "-v", "error", "-nostdin"};
        if (video.extension() == ".webm") // the native VP9 decoder drops alpha
            args.insert(args.end(), {"-c:v", "libvpx-vp9"});
        args.insert(args.end(), {"-i", video.string(), "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
        const Outcome o = testsupport::Run(args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        const size_t size = static_cast<size_t>(w) * h * 4;
        std::vector<Frame> frames;
        for (size_t at = 0; at + size <= o.out.size(); at += size)
            frames.emplace_back(o.out.begin() + static_cast<std::ptrdiff_t>(at),
                                o.out.begin() + static_cast<std::ptrdiff_t>(at + size));
        return frames;
    }
    std::vector<Frame> Pngs(const fs::path& dir, int count) {
        std::vector<Frame> frames;
        for (int n = 0; n < count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", n);
            std::string error;
            const std::optional<host::Image> image = host::ReadPng((dir / name).string(), &error);
            EXPECT_TRUE(image) << error;
            frames.push_back(image ? image->pixels : Frame());
        }
        return frames;
    }
    std::string Probe(const fs::path& video) {
        const Outcome o = testsupport::Run(
            {tools::common::FindOnPath("ffprobe"), "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries",
             "stream=codec_name,width,height,nb_read_frames,pix_fmt,color_range:stream_tags=alpha_mode",
             "-of", "default=noprint_wrappers=1", video.string()});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return o.out;
    }
};

#ifdef ZEL_PLUGIN

// What each codec keeps of these renders (64x36, Blizzard, 6 frames): the
// largest difference of any premultiplied channel value (0 to 255) and the
// mean over all of them, transparent pixels included, with some room over
// what was measured for other builds of the encoders.
struct CodecRow {
    const char* codec;
    const char* file;
    const char* probed; // codec_name and pix_fmt as ffprobe reports them
    bool alpha;
    int maxDiff;     // 0: lossless, every channel equal
    double meanDiff; //
    // An opaque background for an alpha codec: applied, and the alpha all 255.
    const char* background = nullptr;
};

TEST_F(Clips, EveryCodecDecodesToTheRenderedFrames) {
    const CodecRow rows[] = {
        {"png", "c.mov", "codec_name=png\nwidth=64\nheight=36\npix_fmt=rgba\n", true, 0, 0},
        {"qtrle", "c.mov", "codec_name=qtrle\nwidth=64\nheight=36\npix_fmt=argb\n", true, 0, 0},
        {"ffv1", "c.mkv", "codec_name=ffv1\nwidth=64\nheight=36\npix_fmt=bgra\n", true, 0, 0},
        // Measured: 15 and 3.6 (DXT5 blocks).
        {"hap-alpha", "c.mov", "codec_name=hap\nwidth=64\nheight=36\npix_fmt=rgba\n", true, 24, 5},
        // Measured: 1 and 0.09.
        {"prores4444", "c.mov", "codec_name=prores\nwidth=64\nheight=36\npix_fmt=yuva444p12le\n", true, 2,
         0.2},
        // Measured: 14 and 2.1 (4:2:0 colour on flakes a few pixels wide).
        {"vp9-alpha", "c.webm", "codec_name=vp9\nwidth=64\nheight=36\npix_fmt=yuv420p\n", true, 24, 3.5},
        // Opaque, over black. Measured: 33 and 4.6 (DXT1), 39 and 4.9.
        {"hap", "c.mov", "codec_name=hap\nwidth=64\nheight=36\npix_fmt=rgb0\n", false, 48, 7},
        {"h264", "c.mp4", "codec_name=h264\nwidth=64\nheight=36\npix_fmt=yuv420p\n", false, 56, 7},
        {"png", "c.mov", "codec_name=png\nwidth=64\nheight=36\npix_fmt=rgba\n", true, 0, 0, "black"},
        {"ffv1", "c.mkv", "codec_name=ffv1\nwidth=64\nheight=36\npix_fmt=bgra\n", true, 0, 0, "checker"},
    };
    // Every codec of the table, decoded.
    for (const tools::render::Codec& c : tools::render::Codecs())
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows),
                                [&](const CodecRow& r) { return std::string(r.codec) == c.name; }))
            << c.name << " has no row";
    constexpr int frames = 6;
    for (const CodecRow& row : rows) {
        const std::string background = row.background ? row.background : row.alpha ? "transparent" : "black";
        const fs::path dir = scratch / (std::string(row.codec) + "-" + background);
        const fs::path video = dir / row.file;
        fs::create_directories(dir);
        const Outcome o =
            Host({"render", Module(), "--size", "64x36", "--fps", "30", "--frames", std::to_string(frames),
                  "--offline", "--set", "Look=Blizzard", "--background", background, "--codec", row.codec,
                  "--video", video.string(), "--out", (dir / "png").string()});
        ASSERT_EQ(o.exitCode, 0) << row.codec << ": " << o.err;
        const std::string format = tools::render::FindCodec(row.codec)->pixelFormat;
        EXPECT_NE(o.out.find("video " + video.string() + ": " + row.codec + " (" + format + ")"),
                  std::string::npos)
            << o.out;
        if (row.background) {
            EXPECT_NE(
                o.out.find("alpha: none, every pixel opaque: composited over the --background " + background),
                std::string::npos)
                << o.out;
        }
        EXPECT_NE(o.out.find("Mbit/s"), std::string::npos) << o.out;

        const std::string probe = Probe(video);
        EXPECT_NE(probe.find(row.probed), std::string::npos) << row.codec << ":\n" << probe;
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames)), std::string::npos) << probe;
        if (std::string(row.codec) == "vp9-alpha") {
            EXPECT_NE(probe.find("TAG:alpha_mode=1"), std::string::npos) << probe;
        }
        // FFV1 is tagged full-range RGB by ffmpeg 5.1; where an ffmpeg (4.1)
        // leaves it untagged, the summary says so.
        if (std::string(row.codec) == "ffv1") {
            const bool untagged = probe.find("color_range=unknown") != std::string::npos;
            EXPECT_EQ(o.out.find("ffv1: this ffmpeg tags no colour range") != std::string::npos, untagged)
                << probe << o.out;
        }

        const std::vector<Frame> decoded = Decode(video);
        const std::vector<Frame> rendered = Pngs(dir / "png", frames);
        ASSERT_EQ(decoded.size(), rendered.size()) << row.codec;
        // Alpha as decoded: where the render is see-through, so is an alpha
        // codec's frame; an opaque codec's every pixel is opaque, and so is
        // an alpha codec's over an opaque background.
        auto translucent = [](const Frame& f) {
            int count = 0;
            for (size_t i = 3; i < f.size(); i += 4)
                count += f[i] < 255;
            return count;
        };
        for (int n = 0; n < frames; ++n) {
            const int through = translucent(rendered[n]);
            if (row.alpha && !row.background) {
                ASSERT_GT(through, W * H / 4) << "the render shows no background to see through";
                EXPECT_GT(translucent(decoded[n]), through / 2) << row.codec << " frame " << n;
            } else {
                EXPECT_EQ(translucent(decoded[n]), 0) << row.codec << " frame " << n;
            }
        }
        int most = 0;
        double mean = 0;
        for (int n = 0; n < frames; ++n) {
            if (row.maxDiff == 0) {
                EXPECT_EQ(decoded[n], rendered[n]) << row.codec << " frame " << n;
            }
            most = std::max(most, MaxStep(Premultiplied(decoded[n]), Premultiplied(rendered[n])));
            mean += MeanStep(Premultiplied(decoded[n]), Premultiplied(rendered[n])) / frames;
        }
        std::printf("%-11s premultiplied RGBA: largest difference %d, mean %.3f\n", row.codec, most, mean);
        EXPECT_LE(most, row.maxDiff) << row.codec;
        EXPECT_LE(mean, row.meanDiff) << row.codec;
    }
}

// The format the table names, and the summary prints, is one the encoder
// takes: ffmpeg would otherwise pick another behind -loglevel error.
TEST_F(Clips, EachCodecsFormatIsOneItsEncoderTakes) {
    for (const tools::render::Codec& c : tools::render::Codecs()) {
        const Outcome o = testsupport::Run(
            {tools::common::FindOnPath("ffmpeg"), "-hide_banner", "-h", std::string("encoder=") + c.encoder});
        ASSERT_EQ(o.exitCode, 0) << c.name << ": " << o.err;
        const size_t at = o.out.find("Supported pixel formats:");
        ASSERT_NE(at, std::string::npos) << c.name << ":\n" << o.out;
        const std::string formats = o.out.substr(at, o.out.find('\n', at) - at) + " ";
        EXPECT_NE(formats.find(std::string(" ") + c.pixelFormat + " "), std::string::npos)
            << c.name << " gives " << c.encoder << " " << c.pixelFormat << "; it takes" << formats.substr(24);
    }
}

// A loop, rendered with a lossless codec and decoded: the frames the seam
// joins are no further apart than neighbours elsewhere.
TEST_F(Clips, ALoopHasNoJumpAtItsSeam) {
    auto render = [&](const std::string& name, std::vector<std::string> timing) {
        std::vector<std::string> args = {
            "render",  ZEL_PLUGIN, "--size",  "64x36",
            "--fps",   "20",       "--set",   "Look=Gentle Dora",
            "--codec", "ffv1",     "--video", (scratch / (name + ".mkv")).string()};
        args.insert(args.end(), timing.begin(), timing.end());
        const Outcome o = Host(args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return std::make_pair(o.out, Decode(scratch / (name + ".mkv")));
    };
    // 40 frames, the last 10 blended; the pre-roll is the crossfade's length.
    const auto [loopSummary, loop] = render("loop", {"--loop", "2", "--crossfade", "0.5"});
    const auto [plainSummary, plain] = render("plain", {"--seconds", "2", "--preroll", "0.5", "--offline"});
    EXPECT_NE(loopSummary.find("seamless loop of 40 frames (2.000 s): the last 10 (0.500 s) blend"),
              std::string::npos)
        << loopSummary;
    EXPECT_NE(loopSummary.find("pre-roll: 0.500 s (10 frames)"), std::string::npos) << loopSummary;
    ASSERT_EQ(loop.size(), 40u);
    ASSERT_EQ(plain.size(), 40u);
    for (int n = 0; n < 30; ++n)
        EXPECT_EQ(loop[n], plain[n]) << "frame " << n << " is before the crossfade";
    EXPECT_NE(loop[39], plain[39]);

    auto check = [](const std::vector<Frame>& clip) {
        std::vector<Frame> p;
        for (const Frame& f : clip)
            p.push_back(Premultiplied(f));
        double largest = 0;
        for (size_t n = 1; n < 30; ++n)
            largest = std::max(largest, MeanStep(p[n - 1], p[n]));
        const double seam = MeanStep(p.back(), p.front());
        std::printf("seam step %.3f, largest step outside the crossfade %.3f\n", seam, largest);
        return seam <= largest;
    };
    EXPECT_TRUE(check(loop));
    EXPECT_FALSE(check(plain)) << "a plain render jumps where it would loop";
}

TEST_F(Clips, ALoopIsTheSameFileEveryTime) {
    auto render = [&](const std::string& name) {
        const fs::path video = scratch / name;
        const Outcome o = Host({"render", ZEL_PLUGIN, "--size", "64x36", "--fps", "30", "--loop", "0.5",
                                "--crossfade", "0.2", "--codec", "vp9-alpha", "--video", video.string()});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return testsupport::ReadFile(video.string());
    };
    const std::string a = render("a.webm");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, render("b.webm"));
}

// The still, the pre-roll and the sub-steps are all the plain render's frames
// at other times.
TEST_F(Clips, StillsPreRollAndSubStepsKeepThePlainRendersFrames) {
    auto png = [&](const fs::path& file) {
        std::string error;
        const std::optional<host::Image> image = host::ReadPng(file.string(), &error);
        EXPECT_TRUE(image) << error;
        return image ? image->pixels : Frame();
    };
    auto render = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"render", ZEL_PLUGIN, "--size", "64x36", "--set", "Look=Heavy Dora"});
        const Outcome o = Host(args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return o.out;
    };
    render({"--fps", "20", "--frames", "11", "--offline", "--out", (scratch / "plain").string()});
    auto plain = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", n);
        return png(scratch / "plain" / name);
    };

    const std::string still = render({"--fps", "20", "--still", (scratch / "s.png").string(), "--at", "0.5"});
    // A still has its time and no rate.
    EXPECT_NE(still.find("rendered a still of 64x36 at 0.500 s of plug-in time"), std::string::npos) << still;
    EXPECT_NE(still.find("still " + (scratch / "s.png").string()), std::string::npos) << still;
    EXPECT_EQ(still.find("fps"), std::string::npos) << still;
    EXPECT_EQ(png(scratch / "s.png"), plain(10));

    const std::string preroll = render({"--fps", "20", "--frames", "2", "--offline", "--preroll", "0.25",
                                        "--out", (scratch / "p").string()});
    EXPECT_EQ(png(scratch / "p" / "frame-00000.png"), plain(5));
    EXPECT_EQ(png(scratch / "p" / "frame-00001.png"), plain(6));

    // At 10 fps each kept frame is every second one at 20 fps ...
    const std::string slow =
        render({"--fps", "10", "--frames", "5", "--offline", "--out", (scratch / "10").string()});
    EXPECT_NE(slow.find("drawn at 20 fps and every 2nd frame kept"), std::string::npos) << slow;
    for (int n = 0; n < 5; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", n);
        EXPECT_EQ(png(scratch / "10" / name), plain(2 * n)) << n;
    }
    // ... which the plug-in's step cap would not give without them.
    render(
        {"--fps", "10", "--frames", "5", "--offline", "--substeps", "1", "--out", (scratch / "1").string()});
    EXPECT_NE(png(scratch / "1" / "frame-00004.png"), plain(8));
}

TEST_F(Clips, TheGalleryPreRollAddsToItsSeconds) {
    auto sheet = [&](const std::string& name, std::vector<std::string> timing) {
        std::vector<std::string> args = {"gallery", ZEL_PLUGIN, "--tile",
                                         "64x36",   "--out",    (scratch / name).string()};
        args.insert(args.end(), timing.begin(), timing.end());
        const Outcome o = Host(args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        return testsupport::ReadFile((scratch / name).string());
    };
    const std::string whole = sheet("a.png", {"--seconds", "0.6"});
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(sheet("b.png", {"--preroll", "0.4", "--seconds", "0.2"}), whole);
    EXPECT_NE(sheet("c.png", {"--seconds", "0.2"}), whole);
}

// FFV1 is lossless at every size, LED strips (a side of 1 or 2 pixels) and
// odd sizes included: every frame decodes to the PNG frame of the same render.
TEST_F(Clips, Ffv1IsLosslessAtEverySize) {
    const std::vector<std::pair<int, int>> sizes = {{1, 64}, {64, 1}, {512, 1}, {2, 64}, {64, 2},
                                                    {2, 2},  {1, 1},  {3, 5},   {17, 9}, {64, 36}};
    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const fs::path dir = scratch / size;
        fs::create_directories(dir);
        const Outcome o = Host({"render", Module(), "--size", size, "--frames", "4", "--offline", "--set",
                                "Look=Blizzard", "--set", "Amount=1", "--codec", "ffv1", "--video",
                                (dir / "v.mkv").string(), "--out", (dir / "f").string()});
        ASSERT_EQ(o.exitCode, 0) << size << "\n" << o.err;
        EXPECT_EQ(o.out.find("ffv1 at a 1-pixel side") != std::string::npos, w == 1 || h == 1) << o.out;
        const std::vector<Frame> decoded = Decode(dir / "v.mkv", w, h);
        const std::vector<Frame> pngs = Pngs(dir / "f", 4);
        ASSERT_EQ(decoded.size(), 4u) << size;
        bool drawn = false;
        for (size_t n = 0; n < 4; ++n) {
            EXPECT_TRUE(decoded[n] == pngs[n]) << size << ", frame " << n << ": "
                                               << MaxStep(decoded[n], pngs[n]) << " at most between channels";
            drawn =
                drawn || std::any_of(pngs[n].begin(), pngs[n].end(), [](std::uint8_t v) { return v != 0; });
        }
        // A blank strip would match whatever the encoder did.
        if (w * h >= 64) {
            EXPECT_TRUE(drawn) << size << ": no snow to compare";
        }
    }
}

TEST_F(Clips, PremultipliedColourIsKeptWhenAsked) {
    const Outcome o =
        Host({"render", ZEL_PLUGIN, "--size", "64x36", "--frames", "3", "--offline", "--codec", "ffv1",
              "--premultiplied", "--video", (scratch / "p.mkv").string(), "--out", (scratch / "f").string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("colour left premultiplied"), std::string::npos) << o.out;
    const std::vector<Frame> decoded = Decode(scratch / "p.mkv");
    const std::vector<Frame> straight = Pngs(scratch / "f", 3);
    ASSERT_EQ(decoded.size(), 3u);
    bool translucent = false;
    for (int n = 0; n < 3; ++n) {
        // Straight alpha rounds colour: premultiplying it again gives back
        // the plug-in's values within one step.
        EXPECT_LE(MaxStep(decoded[n], Premultiplied(straight[n])), 1) << n;
        for (size_t i = 3; i < decoded[n].size(); i += 4)
            translucent = translucent || (decoded[n][i] > 0 && decoded[n][i] < 255 &&
                                          decoded[n][i - 3] != straight[n][i - 3]);
    }
    EXPECT_TRUE(translucent) << "no translucent pixel to tell straight from premultiplied";
}

#endif // ZEL_PLUGIN

// A saturated colour through each YUV codec comes back as it went in:
// converted with the BT.709 matrix and tagged so. BT.601 would shift it by
// about ten steps.
TEST_F(Clips, ColourSurvivesTheYuvCodecs) {
    for (const auto& [codec, file] :
         {std::pair{"h264", "c.mp4"}, {"prores4444", "c.mov"}, {"vp9-alpha", "c.webm"}}) {
        const fs::path video = scratch / (std::string(codec) + file);
        const Outcome o =
            Host({"render", FAKE_PLUGIN, "--size", "16x16", "--frames", "2", "--offline", "--set",
                  "Mode=Blue", "--set", "Level=0.5", "--codec", codec, "--video", video.string()});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const std::vector<Frame> decoded = Decode(video, 16, 16);
        ASSERT_EQ(decoded.size(), 2u) << codec;
        const std::uint8_t* p = &decoded[1][(8 * 16 + 8) * 4];
        EXPECT_NEAR(p[0], 128, 3) << codec;
        EXPECT_NEAR(p[1], 255, 3) << codec;
        EXPECT_NEAR(p[2], 0, 3) << codec;
        EXPECT_EQ(p[3], 255) << codec;
        const Outcome tags =
            testsupport::Run({tools::common::FindOnPath("ffprobe"), "-v", "error", "-show_entries",
                              "stream=color_space,color_primaries,color_transfer,color_range", "-of",
                              "default=noprint_wrappers=1", video.string()});
        EXPECT_EQ(tags.out,
                  "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n")
            << codec;
    }
}

TEST_F(Clips, CommandLinesThatCannotGiveAGoodClipAreRefused) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const std::string v = (scratch / "v").string();
    const std::string taken = (scratch / "taken.mov").string();
    std::ofstream(taken) << "keep me";
    const Row rows[] = {
        {{"--codec", "hap", "--video", v + ".mp4"}, 2, "--codec hap writes .mov files"},
        {{"--codec", "hap-alpha", "--size", "98x54", "--video", v + ".mov"},
         2,
         "multiples of 4, not 98x54: the nearest are 96x52 or 100x56"},
        {{"--codec", "dnxhd", "--video", v + ".mov"}, 2, "unknown codec 'dnxhd'; choose one of h264, hap"},
        {{"--codec", "png", "--premultiplied", "--video", v + ".mov"},
         2,
         "--premultiplied is refused for png"},
        {{"--premultiplied", "--video", v + ".mp4"}, 2, "--premultiplied needs a codec with alpha; h264"},
        {{"--premultiplied", "--still", v + ".png"}, 2, "--premultiplied is refused for --still"},
        {{"--still", v + ".jpg"}, 2, "--still writes a PNG file: name it " + v + ".png"},
        {{"--still", v + ".png/"}, 2, "--still writes a PNG file: name it " + v + ".png\n"},
        {{"--video", v + ".mp4/"}, 2, "name the video " + v + ".mp4 or pick another codec"},
        {{"--still", v}, 2, "--still writes a PNG file: name it " + v + ".png\n"},
        {{"--codec", "ffv1", "--premultiplied", "--background", "black", "--video", v + ".mkv"},
         2,
         "--premultiplied keeps the alpha, which an opaque --background fills"},
        {{"--still", v + ".png", "--frames", "3"}, 2, "--still takes its time from --at"},
        {{"--still", v + ".png", "--video", v + ".mp4"}, 2, "--still writes one picture"},
        {{"--at", "2", "--video", v + ".mp4"}, 2, "--at goes with --still"},
        {{"--codec", "ffv1", "--out", v}, 2, "--codec goes with --video"},
        {{"--loop", "0x10", "--video", v + ".mp4"}, 2, "--loop expects a decimal number"},
        {{"--substeps", "0", "--out", v}, 2, "--substeps expects a whole number from 1 to 1000"},
        {{"--loop", "2", "--seconds", "2", "--video", v + ".mp4"}, 2, "--loop sets the length"},
        {{"--loop", "1", "--crossfade", "1", "--video", v + ".mp4"},
         2,
         "--crossfade must be shorter than --loop"},
        {{"--crossfade", "1", "--video", v + ".mp4"}, 2, "--crossfade goes with --loop"},
        {{"--preroll", "-1", "--video", v + ".mp4"},
         2,
         "--preroll expects a decimal number from 0 to 86400, not '-1'"},
        {{"--codec", "prores4444", "--video", taken}, 1, "already exists (--overwrite replaces it)"},
        {{"--still", (scratch / "taken.mov").string()}, 2, "--still writes a PNG file"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"render", FAKE_PLUGIN, "--frames", "2"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        if (std::find(row.args.begin(), row.args.end(), "--frames") != row.args.end() ||
            std::find(row.args.begin(), row.args.end(), "--loop") != row.args.end() ||
            std::find(row.args.begin(), row.args.end(), "--still") != row.args.end())
            args.erase(args.begin() + 2, args.begin() + 4);
        const Outcome o = Host(args);
        EXPECT_EQ(o.exitCode, row.exitCode) << row.says << ": " << o.err;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << o.err;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(scratch))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"taken.mov"}) << row.says;
    }
    EXPECT_EQ(testsupport::ReadFile(taken), "keep me");

    // --overwrite replaces it, once the new clip is complete.
    const Outcome o = Host({"render", FAKE_PLUGIN, "--frames", "2", "--size", "16x16", "--codec",
                            "prores4444", "--overwrite", "--video", taken});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Decode(taken, 16, 16).size(), 2u);
}

TEST_F(Clips, ACodecThisFfmpegLacksIsNamed) {
    // An ffmpeg with one encoder: the render stops before drawing anything.
    const fs::path bin = scratch / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\necho ' V....D libx264              H.264'\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    // Never asked: there is no video to read back.
    std::ofstream(bin / "ffprobe") << "#!/bin/sh\nexit 1\n";
    fs::permissions(bin / "ffprobe", fs::perms::owner_all);
    const Outcome o = testsupport::Run({FFGL_HOST, "render", FAKE_PLUGIN, "--frames", "2", "--codec",
                                        "hap-alpha", "--video", (scratch / "v.mov").string()},
                                       {"PATH=" + bin.string()});
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_NE(o.err.find("has no hap encoder, which --codec hap-alpha needs"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(scratch / "v.mov"));
}

TEST_F(Clips, OddSidesArePaddedForH264AndSaidSo) {
    const fs::path video = scratch / "odd.mp4";
    const Outcome o = Host(
        {"render", FAKE_PLUGIN, "--size", "15x9", "--frames", "2", "--offline", "--video", video.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("h264 needs even sides: 15x9 was padded to 16x10 with a black edge"),
              std::string::npos)
        << o.out;
    EXPECT_NE(Probe(video).find("width=16\nheight=10\n"), std::string::npos);
    const Outcome even = Host({"render", FAKE_PLUGIN, "--size", "16x10", "--frames", "2", "--offline",
                               "--video", video.string() + ".mp4"});
    ASSERT_EQ(even.exitCode, 0) << even.err;
    EXPECT_EQ(even.out.find("padded"), std::string::npos) << even.out;
}

TEST_F(Clips, TheCodecListNeedsNoPlugin) {
    const Outcome o = Host({"render", "--codec", "list"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("hap-alpha   .mov   yes"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("vp9-alpha   .webm  yes"), std::string::npos) << o.out;
}

} // namespace
