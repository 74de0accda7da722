#include "tools/common/Printable.h"

namespace tools::common {

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // U+0080..U+009F in UTF-8; a raw byte in that range is a continuation byte, kept.
        if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            out += '?';
            ++i;
        } else {
            out += c < 0x20 || c == 0x7f ? '?' : text[i];
        }
    }
    return out;
}

} // namespace tools::common
