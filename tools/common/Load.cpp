// A missing file is told apart from a file that is not a plug-in, because the
// first is usually a wrong path and the second a wrong build. The module is
// copied, the copy probed and the copy loaded, so that a rebuild of the file
// while the tool runs changes nothing under it.
#include "tools/common/Load.h"

#include "host/ModuleProbe.h"
#include "host/Utf8Path.h"
#include "tools/common/Command.h"
#include "tools/common/Printable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tools::common {

namespace {

void FFGL_CALL PrintLog(const char* text) {
    std::fprintf(stderr, "plug-in log: %s\n", Printable(text ? text : "").c_str());
}

} // namespace

void Complain(const std::string& message) {
    // Messages carry plug-in names and paths: each line made printable.
    std::string lines;
    for (size_t at = 0, end = 0; at <= message.size(); at = end + 1) {
        end = std::min(message.find('\n', at), message.size());
        lines += (at ? "\n" : "") + Printable(message.substr(at, end - at));
    }
    std::fprintf(stderr, "ffgl-host: %s\n", lines.c_str());
}

Loaded LoadPlugin(const std::string& path, int* exitCode) {
    Loaded loaded;
    std::error_code ec;
    const bool exists = std::filesystem::exists(host::PathOf(path), ec);
    // A symbolic-link loop or a folder that may not be searched: the file
    // may well be there.
    if (ec) {
        Complain("cannot load " + path + ": " + ec.message());
        *exitCode = ExitNotPlugin;
        return loaded;
    }
    if (!exists) {
        Complain("no such file: " + path);
        *exitCode = ExitNoFile;
        return loaded;
    }
    if (std::filesystem::is_directory(host::PathOf(path), ec)) {
        Complain(path +
                 " is a directory, not a plug-in library (on macOS, give the binary inside the bundle)");
        *exitCode = ExitNotPlugin;
        return loaded;
    }
    const std::shared_ptr<const host::ModuleCopy> copy = host::ModuleCopy::Make(path);
    if (!copy->Note().empty())
        Complain("note: " + path + ": " + copy->Note());
    std::string error;
    if (!host::ProbeModule(copy, &error)) {
        Complain("cannot load " + path + ": " + error);
        *exitCode = ExitNotPlugin;
        return loaded;
    }
    loaded.module = host::Module::Load(copy, &error);
    if (!loaded.module) {
        Complain(error);
        *exitCode = ExitNotPlugin;
        return loaded;
    }
    loaded.module->SetLogCallback(PrintLog);
    loaded.plugin = std::make_unique<host::Plugin>(*loaded.module);
    *exitCode = ExitOk;
    return loaded;
}

} // namespace tools::common
