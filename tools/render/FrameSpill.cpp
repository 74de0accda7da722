// The spill is a PendingFile never committed: hidden, named by our process,
// and removed with it on every way out, an interruption included.
#include "tools/render/FrameSpill.h"

#include "host/Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tools::render {

namespace fs = std::filesystem;

std::string ByteFigure(std::uintmax_t bytes) {
    const double b = static_cast<double>(bytes);
    char text[32];
    if (b >= 1e9)
        std::snprintf(text, sizeof text, "%.1f GB", b / 1e9);
    else if (b >= 1e6)
        std::snprintf(text, sizeof text, "%.1f MB", b / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f kB", b / 1e3);
    return text;
}

std::unique_ptr<FrameSpill> FrameSpill::Open(const std::string& beside, std::int64_t count,
                                             std::size_t frameBytes, std::string* error) {
    std::unique_ptr<FrameSpill> spill(new FrameSpill);
    spill->frameBytes = frameBytes;
    spill->path = common::PendingFile::Begin(beside + ".crossfade", true, error);
    if (!spill->path)
        return nullptr;
    const fs::path dir =
        spill->path->Temp().parent_path().empty() ? fs::path(".") : spill->path->Temp().parent_path();
    const std::uintmax_t needed = static_cast<std::uintmax_t>(count) * frameBytes;
    std::error_code ec;
    const fs::space_info space = fs::space(dir, ec);
    if (!ec && space.available < needed) {
        *error = "the loop's crossfade keeps " + std::to_string(count) + " frames (" + ByteFigure(needed) +
                 ") in a file beside the output until the loop's end, but " + host::Utf8Of(dir) + " has " +
                 ByteFigure(space.available) + " free";
        return nullptr;
    }
    spill->file.open(spill->path->Temp(), std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!spill->file) {
        *error = "cannot make " + host::Utf8Of(spill->path->Temp()) + ": " + std::strerror(errno);
        return nullptr;
    }
    return spill;
}

bool FrameSpill::Put(const std::vector<std::uint8_t>& pixels, std::string* error) {
    if (reading || pixels.size() != frameBytes) {
        *error = "internal: a crossfade frame out of order or of the wrong size";
        return false;
    }
    if (!file.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(frameBytes))) {
        *error =
            "cannot keep a crossfade frame in " + host::Utf8Of(path->Temp()) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FrameSpill::Take(std::vector<std::uint8_t>* pixels, std::string* error) {
    if (!reading && (!file.flush() || !file.seekg(0))) {
        *error =
            "cannot keep the crossfade frames in " + host::Utf8Of(path->Temp()) + ": " + std::strerror(errno);
        return false;
    }
    reading = true;
    pixels->resize(frameBytes);
    if (!file.read(reinterpret_cast<char*>(pixels->data()), static_cast<std::streamsize>(frameBytes))) {
        *error = "cannot read a crossfade frame back from " + host::Utf8Of(path->Temp());
        return false;
    }
    return true;
}

} // namespace tools::render
