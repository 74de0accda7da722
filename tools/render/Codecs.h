// The one table of video codecs `render --video` writes: for each, what ffmpeg
// is told, what the frames piped to it hold and what the file allows. Pure.
#pragma once

#include "tools/common/FrameTime.h"
#include "tools/common/Size.h"

#include <string>
#include <vector>

namespace tools::render {

// What a codec asks of the frame size.
enum class SizeRule {
    Any,
    PadEven,    // 4:2:0 needs even sides: odd ones are padded by a pixel
    MultipleOf4 // DXT blocks: refused otherwise
};

struct Codec {
    const char* name;        // what --codec takes
    const char* encoder;     // ffmpeg's encoder, as `ffmpeg -encoders` lists it
    const char* pixelFormat; // what the encoder is given
    const char* extension;   // the container, chosen by ffmpeg from the file name
    bool alpha;              // carries alpha; otherwise frames are composited
    bool yuv;                // converted with the BT.709 matrix and tagged so
    SizeRule size;
    std::vector<const char*> arguments; // the encoder's settings, after -c:v and -pix_fmt
    const char* use;                    // one line for --codec list
};

const std::vector<Codec>& Codecs();
// Null when no codec has that name.
const Codec* FindCodec(const std::string& name);
// The table as `--codec list` prints it.
std::string CodecList();

// Empty when the size suits the codec, else why not, with the nearest sizes
// that would.
std::string SizeProblem(const Codec& codec, common::Size size);
// The size the encoder sees: PadEven rounds odd sides up.
common::Size EncodedSize(const Codec& codec, common::Size size);
// The encoder's options at this size: the codec's own, but for FFV1 at a
// side of 1 to 3 pixels, where the default slices are a pixel wide (ffmpeg
// 5.1 cuts a side of 2 in two, 4.1 a side of 3 into 1 and 2 pixels) and such
// a slice decodes wrong, and at a 1-pixel side, which level 3 decodes wrong in
// any case: one slice there, and level 1 (no slice checksums) at a 1-pixel side.
std::vector<std::string> EncoderArguments(const Codec& codec, common::Size size);
// What EncoderArguments changed, for the summary, or empty.
std::string EncoderNote(const Codec& codec, common::Size size);
// For the summary: what a file's missing colour tags mean, given the range
// ffprobe read from it (ffmpeg 4.1 tags FFV1 with none; later builds say
// full-range RGB); empty when nothing is missing.
std::string ColourTagNote(const Codec& codec, const std::string& probedRange);
// Whether the file name ends in extension (".mov"), in any case.
bool HasExtension(const std::string& file, const std::string& extension);
// Empty when the file name ends in the codec's extension (any case), else why not.
std::string ExtensionProblem(const Codec& codec, const std::string& file);
// The name a user most likely meant for a file of this extension: trailing
// slashes dropped ("clip.mp4/" names a folder) and the extension replaced;
// "clip" + extension for an empty name.
std::string SuggestedName(const std::string& file, const std::string& extension);

struct VideoFormat {
    const Codec* codec = nullptr;
    common::Size size;
    common::FrameRate rate;
};

// ffmpeg's arguments (after the program name) for raw frames of format.size
// on standard input, rgba when the codec holds alpha, else rgb24, encoded to
// outPath. The frames' alpha is passed through as it comes, so straight or
// premultiplied is the caller's choice.
std::vector<std::string> FfmpegArguments(const VideoFormat& format, const std::string& outPath);

} // namespace tools::render
