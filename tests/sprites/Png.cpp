// libpng writer for the test pictures. libpng reports failure by longjmp,
// so nothing with a destructor lives across the setjmp.
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace pictures {

// Returns false if the file can't be opened, if libpng can't create its structs or if it reports
// an error while writing. Once the file is open, success and failure share the same cleanup.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::error_code ignored;
    // A failure here goes unreported, but if the folder is missing the fopen below fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // A libpng error jumps back here with a nonzero value and takes the else branch. Nothing
    // assigns png, info or file in between, so the cleanup can still use them.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

} // namespace pictures
