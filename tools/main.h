// The shared main of ffgl-host, below each platform's entry point.
#pragma once

namespace tools {

// Runs ffgl-host with argv in UTF-8 (paths included, on every platform);
// returns the process's exit code.
int Main(int argc, char** argv);

} // namespace tools
