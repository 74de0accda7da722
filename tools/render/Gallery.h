// ffgl-host gallery: a contact sheet of every look, over a checkerboard and on black.
#pragma once

#include "tools/common/Command.h"

namespace tools::render {

common::Command AddGallery(CLI::App& parent);

} // namespace tools::render
