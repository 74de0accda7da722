// Kept apart from the window code so every rule here is tested without a display.
#include "tools/view/ViewLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tools::view {

std::vector<common::Rect> InstanceRects(common::Size window, int count) {
    std::vector<common::Rect> rects;
    if (count <= 0)
        return rects;
    const int w = std::max(window.width, 0);
    const int h = std::max(window.height, 0);
    const int each = w / count;
    for (int i = 0; i < count; ++i) {
        const int width = i == count - 1 ? w - each * (count - 1) : each;
        rects.push_back(common::Rect{each * i, 0, width, h});
    }
    return rects;
}

Cover CoverPicture(common::Size area, common::Size picture) {
    Cover c;
    if (area.width <= 0 || area.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return c;
    const double areaAspect = static_cast<double>(area.width) / area.height;
    const double pictureAspect = static_cast<double>(picture.width) / picture.height;
    if (pictureAspect > areaAspect) {
        // Wider picture: full height, a centred slice of the width.
        c.scaleX = static_cast<float>(areaAspect / pictureAspect);
        c.offsetX = (1.0f - c.scaleX) * 0.5f;
    } else {
        c.scaleY = static_cast<float>(pictureAspect / areaAspect);
        c.offsetY = (1.0f - c.scaleY) * 0.5f;
    }
    return c;
}

void FlipRows(std::vector<unsigned char>& pixels, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    const size_t row = static_cast<size_t>(width) * 4;
    if (pixels.size() < row * static_cast<size_t>(height))
        return;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * top),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * bottom));
}

std::string NextScreenshotName(const std::string& stem, bool (*exists)(const std::string&)) {
    char name[32];
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(name, sizeof name, "-%03d.png", n);
        const std::string candidate = stem + name;
        if (!exists(candidate))
            return candidate;
    }
    return stem + "-999.png";
}

} // namespace tools::view
