// The folder of numbered PNG frames a render writes: one render's frames and
// no other's, each file complete or absent.
#pragma once

#include "host/Png.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tools::render {

// "frame-00042.png": five digits or more, so that names sort in frame order
// up to frame 99999.
std::string FrameName(std::int64_t n);
// Whether name is one FrameName gives.
bool IsFrameName(const std::string& name);

// Makes the folder and its parents. One that already holds frames is refused
// unless overwrite, which removes those frames first (only those), so that
// frames of an older render of another length or size never mix with the new
// ones. On failure the message gives the reason.
bool PrepareFrameFolder(const std::filesystem::path& dir, bool overwrite, std::string* error);

// Frame n into dir, written under a temporary name and renamed once complete.
bool WriteFrameFile(const std::filesystem::path& dir, std::int64_t n, const host::Image& picture,
                    std::string* error);

} // namespace tools::render
