// ffgl-host gallery: a contact sheet of every look, over a checkerboard and on black.
#pragma once

#include "tools/common/Command.h"

namespace tools::gallery {

common::Command AddGallery(CLI::App& parent);

} // namespace tools::gallery
