// Small command-line values shared by `render` and `gallery`. Pure.
#pragma once

#include "tools/common/Background.h"
#include "tools/render/RenderTime.h"

#include <optional>
#include <string>

namespace tools::render {

// "transparent", "black" or "checker".
std::optional<common::Background> ParseBackground(const std::string& text);

// --fps for a command line: on failure the message shows what would be accepted.
std::optional<FrameRate> RateOption(const std::string& text, std::string* error);

} // namespace tools::render
