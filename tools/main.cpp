// ffgl-host: loads FFGL 2.x plug-ins the way VJ hosts do. Dispatches to one
// subcommand; each lives in its own folder, and Commands.cpp
// (CommandsWin32.cpp) says which this platform has. The process's entry,
// which hands Main its arguments in UTF-8, is mainPosix.cpp (mainWin32.cpp).
#include "tools/main.h"

#include "host/ModuleProbe.h"
#include "tools/Commands.h"
#include "tools/common/Command.h"
#include "tools/common/Interrupt.h"
#include "tools/common/Load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Output that did not arrive is a failure: a full disk or a closed pipe shows
// at the final flush at the latest, since stdout's error flag is sticky.
int Flushed(int exitCode) {
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int reason = errno;
    std::cout.flush();
    if (!flushFailed && !std::ferror(stdout) && std::cout.good())
        return exitCode;
    tools::common::Complain(std::string("cannot write the output") +
                            (flushFailed && reason != 0 ? std::string(": ") + std::strerror(reason) : ""));
    return exitCode == tools::common::ExitOk ? tools::common::ExitFailure : exitCode;
}

// CLI11 reads "-odd.so" as options and then says only that PATH is missing.
// Returns the first argument that looks like a dashed path meant as PATH.
const char* DashedPath(const CLI::App& command, int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            return nullptr;
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        const std::string name = arg.substr(0, arg.find('='));
        if (!command.get_option_no_throw(name) && name != "-h" && name != "--help")
            return argv[i];
    }
    return nullptr;
}

} // namespace

int tools::Main(int argc, char** argv) {
    host::ServeModuleProbe(argc, argv);
    tools::common::ResetInheritedSignals();
    CLI::App app{std::string("ffgl-host: inspect, view, render and measure FFGL 2.x plug-ins (") +
                 tools::PlatformSummary + ")"};
    app.name("ffgl-host");
    app.require_subcommand(1);
    // CLI11 on Windows would take "/path/to/module.dll" for a /option; the
    // subcommands added below inherit this.
    app.allow_windows_style_options(false);
    app.footer(std::string("Exit codes: 0 success, 1 other failure, 2 bad command line, 3 no such file,\n"
                           "4 not an FFGL plug-in, 5 the plug-in refused a call, 6 a check row failed.") +
               tools::PlatformNote);

    std::vector<tools::common::Command> commands = tools::AddCommands(app);
    // A positional shows its name alone ("PATH"), not CLI11's type word after it.
    for (const tools::common::Command& c : commands)
        for (CLI::Option* positional :
             c.app->get_options([](const CLI::Option* o) { return o->get_positional(); }))
            positional->type_name("");
    const std::string version = "ffgl-host " ZEL_VERSION;
    app.set_version_flag("--version", version, "Print the version and exit");
    for (const tools::common::Command& c : commands)
        c.app->set_version_flag("--version", version, "Print the version and exit");

    // CLI11 would only say that a subcommand is required.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const tools::common::Command& c : commands)
            known = known || c.app->get_name() == argv[1];
        if (!known) {
            std::fprintf(stderr,
                         "ffgl-host: unknown subcommand '%s'\nRun with --help for more information.\n",
                         argv[1]);
            return tools::common::ExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::RequiredError& e) {
        for (const tools::common::Command& c : commands) {
            const bool pathMissing = std::string(e.what()).find("PATH") != std::string::npos;
            const char* dashed = pathMissing && c.app->parsed() ? DashedPath(*c.app, argc, argv) : nullptr;
            if (dashed) {
                std::fprintf(stderr,
                             "ffgl-host: PATH is required; a PATH that starts with '-' goes after --, "
                             "e.g. ffgl-host %s -- %s\n",
                             c.app->get_name().c_str(), dashed);
                return tools::common::ExitUsage;
            }
        }
        app.exit(e);
        return tools::common::ExitUsage;
    } catch (const CLI::CallForVersion& e) {
        // Printed here, not by CLI11, whose std::endl would flush away the write error.
        std::printf("%s\n", e.what());
        return Flushed(tools::common::ExitOk);
    } catch (const CLI::ParseError& e) {
        // --help is a parse "error" with exit code 0.
        return Flushed(app.exit(e) == 0 ? tools::common::ExitOk : tools::common::ExitUsage);
    }
    try {
        for (const tools::common::Command& c : commands)
            if (c.app->parsed())
                return Flushed(c.run());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return Flushed(tools::common::ExitFailure);
    }
    return tools::common::ExitUsage;
}
