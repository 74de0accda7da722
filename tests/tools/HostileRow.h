// The one row type of the tools' hostile-input tables: a command line of
// ffgl-host and what must come of it. Each table's fixture runs its rows and
// checks what they leave its own way.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace toolstest {

struct HostileRow {
    // What the row shows; empty for "the command line says it".
    std::string what;
    // After the program name; "@" at the start of an argument is the row's folder.
    std::vector<std::string> args;
    int exitCode = 0;
    // Found in stderr, or in stdout when the row succeeds ("" for anything).
    std::string says = "";
    // Every file under the row's folder afterwards, sorted.
    std::vector<std::string> left = {};
    // Files put in the row's folder before the run.
    std::function<void(const std::filesystem::path&)> prepare = nullptr;
    // Further checks of what was left.
    std::function<void(const std::filesystem::path&)> check = nullptr;
    // Standard output is /dev/full.
    bool devFull = false;
};

// program, then a row's arguments with "@" made dir.
inline std::vector<std::string> RowArgs(const std::string& program, const std::vector<std::string>& args,
                                        const std::filesystem::path& dir) {
    std::vector<std::string> out = {program};
    for (const std::string& a : args)
        out.push_back(!a.empty() && a[0] == '@' ? dir.string() + a.substr(1) : a);
    return out;
}

// The row's name: what it shows, or its command line.
inline std::string RowName(const HostileRow& row) {
    if (!row.what.empty())
        return row.what;
    std::string line = "ffgl-host";
    for (const std::string& a : row.args)
        line += " " + a;
    return line;
}

} // namespace toolstest
