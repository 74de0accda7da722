// UTF-8 and UTF-16 meeting at the system's edge: names survive both ways, and
// a quoted argument comes back from the system's own splitting unchanged.
#include "host/WindowsTextWin32.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> Arguments = {
    "plain",
    "C:\\Users\\J\xC3\xBCrgen\\snow.dll",
    "C:\\\xE6\x9D\xB1\xE4\xBA\xAC\\with space\\snow.dll",
    "a folder\\",
    "\\\\server\\share\\\\",
    "say \"hi\"",
    "back\\\"slash",
    "",
};

std::vector<std::string> Split(const std::wstring& line) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; wide && i < count; ++i)
        split.push_back(host::Utf8(wide[i]));
    LocalFree(wide);
    return split;
}

TEST(WindowsText, Utf8SurvivesUtf16BothWays) {
    for (const std::string& a : Arguments)
        EXPECT_EQ(host::Utf8(host::Utf16(a)), a);
    EXPECT_EQ(host::Utf16("J\xC3\xBCrgen"), L"J\u00FCrgen");
    EXPECT_EQ(host::Utf16("\xE6\x9D\xB1\xE4\xBA\xAC"), L"\u6771\u4EAC");
}

TEST(WindowsText, QuotedArgumentsSplitBackUnchanged) {
    std::wstring line = L"tool.exe";
    for (const std::string& a : Arguments)
        line += L" " + host::QuotedArgument(host::Utf16(a));
    const std::vector<std::string> split = Split(line);
    ASSERT_EQ(split.size(), Arguments.size() + 1);
    for (size_t i = 0; i < Arguments.size(); ++i)
        EXPECT_EQ(split[i + 1], Arguments[i]);
}

} // namespace
