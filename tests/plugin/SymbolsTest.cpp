// The module's dynamic interface, as the loader sees it: its defined dynamic
// symbols are exactly plugMain and SetLogCallback. Read with binutils' nm.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(PluginSymbols, ExportsExactlyTheTwoEntryPoints) {
    const std::string command = std::string("nm -D --defined-only '") + ZEL_MODULE_PATH + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe))
        output += chunk;
    ASSERT_EQ(pclose(pipe), 0) << output;

    // Lines read "<address> <type> <name>"; keep the names.
    std::set<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"SetLogCallback", "plugMain"})) << output;
}

} // namespace
