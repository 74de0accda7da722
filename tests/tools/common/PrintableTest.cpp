// Names shown to a person: controls replaced, every other character, UTF-8
// from any script included, kept byte for byte.
#include "tools/common/Printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::common::Printable;

TEST(Printable, KeepsUtf8AndReplacesControls) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\Users\\J\xC3\xBCrgen\\snow.dll", "C:\\Users\\J\xC3\xBCrgen\\snow.dll"},
        {"/home/\xE6\x9D\xB1\xE4\xBA\xAC/with space", "/home/\xE6\x9D\xB1\xE4\xBA\xAC/with space"},
        {"snow \xF0\x9F\x8C\xA8 \xC2\xA0nbsp", "snow \xF0\x9F\x8C\xA8 \xC2\xA0nbsp"},
        {"\x1b[31mred\x1b[0m", "?[31mred?[0m"},
        {"tab\there\r\n\x7f", "tab?here???"},
        // C1 controls in UTF-8 (CSI, NEL); U+00A0 beside them stays.
        {"\xC2\x9B"
         "2J\xC2\x85\xC2\xA0",
         "?2J?\xC2\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.in), c.out) << c.in;
}

} // namespace
