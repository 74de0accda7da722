// The pre-roll frames a loop's crossfade keeps until the loop's end: in a
// temporary file beside the output, written in order and read back in the
// same order, so that memory holds a frame or two whatever the crossfade's
// length (30 s of 4K would be 60 GB). No GL.
#pragma once

#include "tools/common/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tools::render {

class FrameSpill {
  public:
    // A spill for count frames of frameBytes each, beside (the output's
    // name: the file goes in its folder); null with the figures when its
    // disk has no room for them, or with the reason when it cannot be made.
    static std::unique_ptr<FrameSpill> Open(const std::string& beside, std::int64_t count,
                                            std::size_t frameBytes, std::string* error);
    // Closes and removes the file.
    ~FrameSpill() = default;
    FrameSpill(const FrameSpill&) = delete;
    FrameSpill& operator=(const FrameSpill&) = delete;

    // Appends a frame; all are put before the first is taken.
    bool Put(const std::vector<std::uint8_t>& pixels, std::string* error);
    // The next frame in the order they were put.
    bool Take(std::vector<std::uint8_t>* pixels, std::string* error);

  private:
    FrameSpill() = default;
    std::optional<common::PendingFile> path;
    std::fstream file;
    std::size_t frameBytes = 0;
    bool reading = false;
};

// "59.7 GB", "480 kB": a byte count for messages.
std::string ByteFigure(std::uintmax_t bytes);

} // namespace tools::render
