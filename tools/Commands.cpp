// Linux: every subcommand.
#include "tools/Commands.h"

#include "tools/bench/Bench.h"
#include "tools/check/Check.h"
#include "tools/gallery/Gallery.h"
#include "tools/info/Info.h"
#include "tools/render/Render.h"
#include "tools/view/View.h"

namespace tools {

const char* const PlatformSummary = "Linux";
const char* const PlatformNote = "";

std::vector<common::Command> AddCommands(CLI::App& app) {
    return {
        info::AddInfo(app),   view::AddView(app),       render::AddRender(app),
        bench::AddBench(app), gallery::AddGallery(app), check::AddCheck(app),
    };
}

} // namespace tools
