// The folder of numbered PNG frames a render writes: one render's frames and
// no other's, each file complete or absent.
#pragma once

#include "host/Png.h"
#include "tools/common/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools::render {

// "frame-00042.png": five digits or more, so that names sort in frame order
// up to frame 99999.
std::string FrameName(std::int64_t n);
// Whether name is one FrameName gives.
bool IsFrameName(const std::string& name);

// The frames of one render in their folder.
class FrameFolder {
  public:
    // Makes the folder and its parents. One that already holds frames is
    // refused unless overwrite; then the new frames are written beside the
    // old ones and replace them only in Finish, so that a render that fails
    // leaves the older frames whole, and frames of an older render of
    // another length or size never mix with the new ones. On failure the
    // message gives the reason. dir is UTF-8.
    static std::optional<FrameFolder> Prepare(const std::string& dir, bool overwrite, std::string* error);
    // Frame n, written under a temporary name: renamed once complete, or,
    // when it replaces an older render, kept aside until Finish.
    bool Write(std::int64_t n, const host::Image& picture, std::string* error);
    // Moves the kept frames over the older ones, one rename each, then removes
    // the older frames past the new last one.
    bool Finish(std::string* error);

  private:
    FrameFolder() = default;
    std::filesystem::path dir;
    std::vector<std::filesystem::path> old;
    std::vector<common::PendingFile> kept;
};

} // namespace tools::render
