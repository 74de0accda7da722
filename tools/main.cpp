// ffgl-host: loads FFGL 2.x plug-ins on Linux the way VJ hosts do, without a
// window. Dispatches to one subcommand; each lives in its own folder.
#include "tools/bench/Bench.h"
#include "tools/common/Command.h"
#include "tools/info/Info.h"
#include "tools/render/Gallery.h"
#include "tools/render/Render.h"
#include "tools/view/View.h"

#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"ffgl-host: a command-line host for FFGL 2.x plug-ins (Linux, headless)"};
    app.name("ffgl-host");
    app.require_subcommand(1);
    app.footer("Exit codes: 0 success, 1 other failure, 2 bad command line, 3 no such file,\n"
               "4 not an FFGL plug-in, 5 the plug-in refused a call.");

    std::vector<tools::common::Command> commands = {
        tools::info::AddInfo(app),   tools::view::AddView(app),      tools::render::AddRender(app),
        tools::bench::AddBench(app), tools::render::AddGallery(app),
    };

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
