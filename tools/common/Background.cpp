#include "tools/common/Background.h"

namespace tools::common {

std::uint8_t CheckerAt(int x, int y, int square) {
    return ((x / square + y / square) % 2) ? CheckerLight : CheckerDark;
}

} // namespace tools::common
