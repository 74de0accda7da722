// YUV codecs convert with an explicit BT.709 matrix: tags alone would leave
// swscale's BT.601 default and tint coloured snow in every player that reads
// the tags. Every container is written with +bitexact, so the same frames
// give the same bytes.
#include "tools/render/Codecs.h"

#include "tools/common/Lower.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tools::render {

const std::vector<Codec>& Codecs() {
    static const std::vector<Codec> table = {
        {"h264",
         "libx264",
         "yuv420p",
         ".mp4",
         false,
         true,
         SizeRule::PadEven,
         {"-preset", "veryfast", "-crf", "20", "-movflags", "+faststart"},
         "opaque, small: previews and sharing"},
        // hap's encoder takes only rgba; the alpha of "-format hap" is dropped.
        {"hap",
         "hap",
         "rgba",
         ".mov",
         false,
         false,
         SizeRule::MultipleOf4,
         {"-format", "hap"},
         "opaque, GPU-decoded: playback on VJ software and media servers"},
        {"hap-alpha",
         "hap",
         "rgba",
         ".mov",
         true,
         false,
         SizeRule::MultipleOf4,
         {"-format", "hap_alpha"},
         "alpha, GPU-decoded: overlays on VJ software and media servers"},
        {"prores4444",
         "prores_ks",
         "yuva444p10le",
         ".mov",
         true,
         true,
         SizeRule::Any,
         {"-profile:v", "4444", "-alpha_bits", "16", "-vendor", "apl0"},
         "alpha, near-lossless: editing"},
        {"png",
         "png",
         "rgba",
         ".mov",
         true,
         false,
         SizeRule::Any,
         {},
         "alpha, lossless: where exactness matters"},
        {"qtrle",
         "qtrle",
         "argb",
         ".mov",
         true,
         false,
         SizeRule::Any,
         {},
         "alpha, lossless (QuickTime Animation): where exactness matters"},
        {"vp9-alpha",
         "libvpx-vp9",
         "yuva420p",
         ".webm",
         true,
         true,
         SizeRule::Any,
         // No look-ahead: with alternate reference frames, libvpx in ffmpeg 4.1
         // writes fewer packets than frames and a broken alpha plane (exit 0);
         // later builds give the same bytes either way.
         {"-crf", "20", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-lag-in-frames",
          "0"},
         "alpha, small: the web"},
        {"ffv1",
         "ffv1",
         "bgra",
         ".mkv",
         true,
         false,
         SizeRule::Any,
         {"-level", "3", "-g", "1", "-slicecrc", "1"},
         "alpha, lossless, checksummed: archival"},
    };
    return table;
}

const Codec* FindCodec(const std::string& name) {
    for (const Codec& c : Codecs())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::string CodecList() {
    std::string text;
    char line[256];
    std::snprintf(line, sizeof line, "%-11s %-6s %-6s %-12s %s\n", "codec", "file", "alpha", "pixels", "use");
    text += line;
    for (const Codec& c : Codecs()) {
        std::snprintf(line, sizeof line, "%-11s %-6s %-6s %-12s %s%s\n", c.name, c.extension,
                      c.alpha ? "yes" : "no", c.pixelFormat, c.use,
                      c.size == SizeRule::MultipleOf4 ? " (sides multiples of 4)" : "");
        text += line;
    }
    return text;
}

namespace {

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

std::string SizeProblem(const Codec& codec, common::Size size) {
    if (codec.size != SizeRule::MultipleOf4 || (size.width % 4 == 0 && size.height % 4 == 0))
        return {};
    const auto down = [](int v) { return std::max(4, v / 4 * 4); };
    const auto up = [](int v) { return (v + 3) / 4 * 4; };
    const std::string lower = SizeText(down(size.width), down(size.height));
    const std::string upper = SizeText(up(size.width), up(size.height));
    std::string nearest = lower == upper ? lower : lower + " or " + upper;
    return std::string(codec.name) + " needs a width and height that are multiples of 4, not " +
           SizeText(size.width, size.height) + ": the nearest are " + nearest;
}

common::Size EncodedSize(const Codec& codec, common::Size size) {
    if (codec.size == SizeRule::PadEven)
        return {size.width + size.width % 2, size.height + size.height % 2};
    return size;
}

namespace {

bool IsFfv1(const Codec& codec) {
    return std::string(codec.encoder) == "ffv1";
}

int ShortSide(common::Size size) {
    return std::min(size.width, size.height);
}

} // namespace

std::vector<std::string> EncoderArguments(const Codec& codec, common::Size size) {
    if (!IsFfv1(codec) || ShortSide(size) > 3)
        return {codec.arguments.begin(), codec.arguments.end()};
    if (ShortSide(size) > 1)
        return {"-level", "3", "-g", "1", "-slicecrc", "1", "-slices", "1"};
    return {"-level", "1", "-g", "1"};
}

std::string EncoderNote(const Codec& codec, common::Size size) {
    if (!IsFfv1(codec) || ShortSide(size) != 1)
        return {};
    return "ffv1 at a 1-pixel side: level 1, without slice checksums (level 3 does not decode such frames "
           "exactly)";
}

std::string ColourTagNote(const Codec& codec, const std::string& probedRange) {
    if (!IsFfv1(codec) || (!probedRange.empty() && probedRange != "unknown"))
        return {};
    return "ffv1: this ffmpeg tags no colour range or space; the file holds full-range RGB, as decoders "
           "take it untagged";
}

bool HasExtension(const std::string& file, const std::string& extension) {
    if (file.size() < extension.size())
        return false;
    return common::Lower(file.substr(file.size() - extension.size())) == extension;
}

std::string ExtensionProblem(const Codec& codec, const std::string& file) {
    if (HasExtension(file, codec.extension))
        return {};
    return std::string("--codec ") + codec.name + " writes " + codec.extension + " files: name the video " +
           SuggestedName(file, codec.extension) + " or pick another codec (--codec list)";
}

std::string SuggestedName(const std::string& file, const std::string& extension) {
    std::string name = file;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const std::filesystem::path path(name);
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec) || path.filename() == "." ||
        path.filename() == "..")
        return (path / ("clip" + extension)).string();
    if (HasExtension(name, extension))
        return name;
    return std::filesystem::path(name).replace_extension(extension).string();
}

std::vector<std::string> FfmpegArguments(const VideoFormat& format, const std::string& outPath) {
    const Codec& codec = *format.codec;
    const std::string size = SizeText(format.size.width, format.size.height);
    const std::string fps = std::to_string(format.rate.num) + "/" + std::to_string(format.rate.den);
    // -y: outPath is a fresh temporary name, never a file the user has.
    // -xerror: a failed write ends ffmpeg with an error instead of a warning.
    std::vector<std::string> args = {
        "-hide_banner", "-loglevel", "error",    "-nostdin", "-xerror",
        "-y",           "-f",        "rawvideo", "-pix_fmt", codec.alpha ? "rgba" : "rgb24",
        "-s",           size,        "-r",       fps,        "-i",
        "pipe:0",       "-an"};
    std::string filters;
    if (codec.size == SizeRule::PadEven)
        filters = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
    if (codec.yuv) {
        filters += std::string(filters.empty() ? "" : ",") +
                   "scale=out_color_matrix=bt709:out_range=tv,format=" + codec.pixelFormat +
                   // The frames' own tags: prores_ks writes these, not the encoder options.
                   ",setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709:range=tv";
    }
    if (!filters.empty())
        args.insert(args.end(), {"-vf", filters});
    args.insert(args.end(), {"-c:v", codec.encoder, "-pix_fmt", codec.pixelFormat});
    const std::vector<std::string> options = EncoderArguments(codec, format.size);
    args.insert(args.end(), options.begin(), options.end());
    if (codec.yuv)
        args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                                 "-color_range", "tv"});
    // The output name goes with a "file:" prefix, so a name that starts with
    // '-' or looks like a protocol ("http:...") is still just a file.
    args.insert(args.end(), {"-fflags", "+bitexact", "file:" + outPath});
    return args;
}

} // namespace tools::render
