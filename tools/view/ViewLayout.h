// Pure geometry for the live viewer: where each instance sits in the window,
// how a picture covers it, rows flipped for files, screenshot names. No GL, no
// window; the viewer and its tests share these.
#pragma once

#include "tools/common/Rect.h"
#include "tools/common/Size.h"

#include <string>
#include <vector>

namespace tools::view {

// The window split into one rectangle per instance, side by side from the
// left; the remainder of an odd width goes to the last one. An empty window
// gives empty rectangles, which the viewer skips.
std::vector<common::Rect> InstanceRects(common::Size window, int count);

// Scale and offset that map an area's 0..1 coordinates to picture coordinates
// so the picture covers the area without distortion, cropped at the centre:
// picture = area * scale + offset.
struct Cover {
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0;
    float offsetY = 0;
};
Cover CoverPicture(common::Size area, common::Size picture);

// Turns bottom-up RGBA8 rows (as glReadPixels gives them) into top-down rows
// (as image files store them), in place.
void FlipRows(std::vector<unsigned char>& pixels, int width, int height);

// "<stem>-001.png", the first number whose name exists() denies; stops at 999.
std::string NextScreenshotName(const std::string& stem, bool (*exists)(const std::string&));

} // namespace tools::view
