// A rectangle of pixels. Which corner (x, y) names is the user's: the top-left
// in pictures (rows top first), the bottom-left in a GL window.
#pragma once

namespace tools::common {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

} // namespace tools::common
