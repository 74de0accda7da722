// Windows: info, render (PNG frames, and videos through ffmpeg.exe) and check,
// the three this build tests under Wine.
// view, bench and gallery stay Linux-only (the bench counts GL calls by symbol
// interposition); --help says so.
#include "tools/Commands.h"

#include "tools/check/Check.h"
#include "tools/info/Info.h"
#include "tools/render/Render.h"

namespace tools {

const char* const PlatformSummary = "Windows: info, render and check";
const char* const PlatformNote = "\nLinux-only, not in this build: gallery, view and bench.";

std::vector<common::Command> AddCommands(CLI::App& app) {
    return {info::AddInfo(app), render::AddRender(app), check::AddCheck(app)};
}

} // namespace tools
