// Small command-line values shared by `render` and `gallery`. Pure.
#pragma once

#include "tools/render/RenderPixels.h"
#include "tools/render/RenderTime.h"

#include <optional>
#include <string>

namespace tools::render {

struct Size2 {
    int width = 0;
    int height = 0;
};

// "1920x1080": both sides 1 to 16384.
std::optional<Size2> ParseFrameSize(const std::string& text);

// "transparent", "black" or "checker".
std::optional<Backdrop> ParseBackdrop(const std::string& text);

// The same, for a command-line option: on failure the message names the flag
// and shows what would be accepted.
std::optional<Size2> SizeOption(const std::string& flag, const std::string& text, std::string* error);
std::optional<FrameRate> RateOption(const std::string& text, std::string* error);

} // namespace tools::render
