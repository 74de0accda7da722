// Windows: info, render (PNG frames) and check, the three this build tests
// under Wine.
// view, bench, gallery and render --video stay Linux-only (the bench counts GL
// calls by symbol interposition, and there is no Windows ffmpeg here to test
// a video with); --help says so.
#include "tools/Commands.h"

#include "tools/check/Check.h"
#include "tools/info/Info.h"
#include "tools/render/Render.h"

namespace tools {

const char* const PlatformSummary = "Windows: info, render and check";
const char* const PlatformNote = "\nLinux-only, not in this build: gallery, view, bench and render --video.";

std::vector<common::Command> AddCommands(CLI::App& app) {
    return {info::AddInfo(app), render::AddRender(app), check::AddCheck(app)};
}

} // namespace tools
