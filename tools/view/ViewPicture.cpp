// Decoding goes through Debian's stb_image library (libstb), which reads both
// PNG and JPEG; the size check comes first so a hostile header cannot make us
// allocate gigabytes.
#include "tools/view/ViewPicture.h"

#include <stb/stb_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools::view {

namespace {

// Far beyond any window; the texture must fit GL's limits too.
constexpr int MaxPictureSide = 8192;

std::string Reason() {
    const char* r = stbi_failure_reason();
    return r ? r : "unknown reason";
}

} // namespace

std::optional<Picture> LoadPicture(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Picture> {
        if (error)
            *error = path + ": " + why;
        return std::nullopt;
    };
    // Opening a FIFO would wait for a writer that never comes.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!ec && status.type() != std::filesystem::file_type::regular)
        return fail("not a regular file");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return fail(std::strerror(errno));
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_file(file, &w, &h, &channels)) {
        std::fclose(file);
        return fail("not a PNG or JPEG picture (" + Reason() + ")");
    }
    if (w <= 0 || h <= 0 || w > MaxPictureSide || h > MaxPictureSide) {
        std::fclose(file);
        return fail("picture is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than " +
                    std::to_string(MaxPictureSide) + " on a side");
    }
    unsigned char* data = stbi_load_from_file(file, &w, &h, &channels, 4);
    std::fclose(file);
    if (!data)
        return fail("cannot decode (" + Reason() + ")");
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return p;
}

} // namespace tools::view
