// The table of every GLSL text the shaders library ships, by file name, as
// the driver compiles it (the marker sources after InjectPrelude). Shared by
// dump_shaders and the compile test. No GL.
#pragma once

#include <string>
#include <vector>

namespace shadertest {

struct ShaderFile {
    const char* file;   // the extension names the stage: .vert or .frag
    std::string source; // ready to compile
};

// To register a new source: add it here and its file name to ZEL_SHADER_FILES
// in this folder's CMakeLists.txt; dump_shaders fails while the two disagree.
std::vector<ShaderFile> ShaderFiles();

} // namespace shadertest
