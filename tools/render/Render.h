// ffgl-host render: frames of a source plug-in to PNG files or a video.
#pragma once

#include "tools/common/Command.h"

namespace tools::render {

common::Command AddRender(CLI::App& parent);

} // namespace tools::render
