// ffgl-host: loads FFGL 2.x plug-ins the way VJ hosts do, without a window.
// Dispatches to one subcommand; each lives in its own folder, and
// Commands.cpp (CommandsWin32.cpp) says which this platform has.
#include "tools/Commands.h"
#include "tools/common/Command.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{std::string("ffgl-host: a command-line host for FFGL 2.x plug-ins (") +
                 tools::PlatformSummary + ")"};
    app.name("ffgl-host");
    app.require_subcommand(1);
    // CLI11 on Windows would take "/path/to/module.dll" for a /option; the
    // subcommands added below inherit this.
    app.allow_windows_style_options(false);
    app.footer(std::string("Exit codes: 0 success, 1 other failure, 2 bad command line, 3 no such file,\n"
                           "4 not an FFGL plug-in, 5 the plug-in refused a call.") +
               tools::PlatformNote);

    std::vector<tools::common::Command> commands = tools::AddCommands(app);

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
    } catch (const CLI::ParseError& e) {
        // --help is a parse "error" with exit code 0.
        return app.exit(e) == 0 ? tools::common::ExitOk : tools::common::ExitUsage;
    }
    try {
        for (const tools::common::Command& c : commands)
            if (c.app->parsed())
                return c.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ffgl-host: %s\n", e.what());
        return tools::common::ExitFailure;
    }
    return tools::common::ExitUsage;
}
