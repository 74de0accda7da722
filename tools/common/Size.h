// Sizes of frames, tiles and windows, and the "WxH" text that gives them on a
// command line. Pure: no GL.
#pragma once

#include <optional>
#include <string>

namespace tools::common {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Either side of a parsed size is at most this.
constexpr int MaxSide = 16384;

// "640x360" (also "640X360"); both sides 1 to MaxSide, nothing else on the line.
std::optional<Size> ParseSize(const std::string& text);

// The same, for a command-line option: on failure the message names the flag
// and shows what would be accepted.
std::optional<Size> SizeOption(const std::string& flag, const std::string& text, std::string* error);

} // namespace tools::common
