// Pure geometry and option parsing for the live viewer: where each instance
// sits in the window, how a picture covers it, sizes given as "WxH". No GL, no
// window; the viewer and its tests share these.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools::view {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Window pixels, origin bottom-left as GL sees them.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// "640x360" (also "640X360"); both sides 1 to 16384, nothing else on the line.
std::optional<Size> ParseSize(const std::string& text);

// The window split into one rectangle per instance, side by side from the
// left; the remainder of an odd width goes to the last one. An empty window
// gives empty rectangles, which the viewer skips.
std::vector<Rect> InstanceRects(Size window, int count);

// Scale and offset that map an area's 0..1 coordinates to picture coordinates
// so the picture covers the area without distortion, cropped at the centre:
// picture = area * scale + offset.
struct Cover {
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0;
    float offsetY = 0;
};
Cover CoverPicture(Size area, Size picture);

// Turns bottom-up RGBA8 rows (as glReadPixels gives them) into top-down rows
// (as image files store them), in place.
void FlipRows(std::vector<unsigned char>& pixels, int width, int height);

// "<stem>-001.png", the first number whose name exists() denies; stops at 999.
std::string NextScreenshotName(const std::string& stem, bool (*exists)(const std::string&));

} // namespace tools::view
