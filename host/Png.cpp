// stb_image_write and stb_image, the same encoder and decoder on every
// platform. The file is encoded in memory first, so a failed write is ours to
// report with its reason and to clean up.
#include "host/Png.h"

#include "host/OpenFile.h"
#include "host/Utf8Path.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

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

void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// stb's compression level is a process-wide setting.
std::mutex levelLock;

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error, bool fast) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) {
        *error = "cannot write " + path + ": the image has no pixels or a wrong size";
        return false;
    }
    // White snow on black or grey is common: stored as grey, losslessly.
    const bool grey = AllGrey(image);
    const std::vector<std::uint8_t> greyPixels = grey ? GreyPixels(image) : std::vector<std::uint8_t>();
    const int channels = grey ? image.channels - 2 : image.channels;
    const std::uint8_t* data = grey ? greyPixels.data() : image.pixels.data();
    std::vector<unsigned char> encoded;
    int encodedOk = 0;
    {
        std::lock_guard<std::mutex> hold(levelLock);
        stbi_write_png_compression_level = fast ? 1 : 8;
        encodedOk = stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height, channels, data,
                                           image.width * channels);
    }
    if (!encodedOk) {
        *error = "cannot write " + path + ": out of memory while encoding";
        return false;
    }
    FILE* file = OpenFile(path, "wb");
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        std::error_code ec;
        std::filesystem::remove(PathOf(path), ec);
        return false;
    }
    return true;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
    FILE* file = OpenFile(path, "rb");
    if (!file) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    unsigned char signature[8] = {};
    const bool isPng = std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                       std::memcmp(signature, "\x89PNG\r\n\x1a\n", sizeof signature) == 0;
    if (!isPng) {
        std::fclose(file);
        *error = "cannot read " + path + ": not a PNG file";
        return std::nullopt;
    }
    std::rewind(file);
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_file(file, &width, &height, &channels, 4), &stbi_image_free);
    std::fclose(file);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        *error = "cannot read " + path + ": " + (why ? why : "unknown reason");
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 4);
    return image;
}

} // namespace host
