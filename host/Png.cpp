// libpng's simplified API: it reports errors through the image record instead
// of longjmp, which keeps C++ frames out of the error path.
#include "host/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

bool AllGrey(const Image& image) {
    for (size_t i = 0; i < image.pixels.size(); i += static_cast<size_t>(image.channels))
        if (image.pixels[i] != image.pixels[i + 1] || image.pixels[i] != image.pixels[i + 2])
            return false;
    return true;
}

// Grey (and alpha) samples only: a third or half of the bytes to compress.
std::vector<std::uint8_t> GreyPixels(const Image& image) {
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    const int out = image.channels == 4 ? 2 : 1;
    std::vector<std::uint8_t> grey(pixels * out);
    for (size_t i = 0; i < pixels; ++i) {
        grey[i * out] = image.pixels[i * image.channels];
        if (out == 2)
            grey[i * out + 1] = image.pixels[i * image.channels + 3];
    }
    return grey;
}

// The whole file in one go, so that a failing write keeps its reason (errno:
// "No space left on device") where stdio would only say "Write Error".
bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        *error = "cannot write " + path + ": " + std::strerror(failure);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error, bool fast) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) {
        *error = "cannot write " + path + ": the image has no pixels or a wrong size";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    // White snow on black or grey is common: stored as grey, losslessly.
    const bool grey = AllGrey(image);
    const std::vector<std::uint8_t> greyPixels = grey ? GreyPixels(image) : std::vector<std::uint8_t>();
    if (grey)
        png.format = image.channels == 4 ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
    else
        png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const void* data = grey ? greyPixels.data() : image.pixels.data();
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, data, 0, nullptr)) {
        bytes.resize(size);
        if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, data, 0, nullptr))
            size = 0;
    }
    if (size == 0) {
        *error = "cannot write " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    bytes.resize(size);
    return WriteAll(path, bytes, error);
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = "cannot read " + path + ": " + png.message;
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.channels = 4;
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        *error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

} // namespace host
