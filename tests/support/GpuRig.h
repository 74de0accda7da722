// Test support: runs a small GLSL program over a grid of inputs and reads the
// results back, so shader functions can be compared with their CPU reference
// value by value. Sources go through InjectPrelude. Needs the test context
// current (testsupport::GlTest); every GL object of a run is made and freed
// inside that run, and the default GL state is restored afterwards.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// RGBA32F or RGBA32UI, for inputs and render targets alike.
enum class GpuFormat { Float, Uint };

// An input texture of RGBA texels, row 0 first, read with texelFetch through
// the sampler uniform `sampler` (sampler2D for Float, usampler2D for Uint).
// Inputs take texture units 0, 1, ... in order.
struct GpuInput {
    std::string sampler;
    GpuFormat format = GpuFormat::Float;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words; // four per texel; floats by bit pattern

    static GpuInput Floats(std::string sampler, int width, int height, const std::vector<float>& rgba);
    static GpuInput Uints(std::string sampler, int width, int height, std::vector<std::uint32_t> rgba);
};

// Uniform values set by name once the program is bound; `extra` for anything else.
struct GpuUniforms {
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, std::uint32_t>> uints;
    std::function<void(GLuint program)> extra;
};

// A fragment run: the full-screen quad through `vertex` (QuadVertexSource when
// empty) into `targets` render targets of width x height, written by the
// fragment outputs at locations 0, 1, ... (vec4 for Float, uvec4 for Uint).
struct GpuRun {
    std::string vertex;
    std::string fragment;
    int width = 1;
    int height = 1;
    GpuFormat format = GpuFormat::Float;
    int targets = 1;
    std::vector<GpuInput> inputs;
    GpuUniforms uniforms;
};

// The words of each target, four per texel, row 0 first. On a build failure
// the info log becomes a test failure and the result is empty.
std::vector<std::vector<std::uint32_t>> RunFragmentTargets(const GpuRun& run);

std::vector<float> RunFragmentFloat(const std::string& fragment, int width, int height,
                                    const std::vector<GpuInput>& inputs = {},
                                    const GpuUniforms& uniforms = {});
std::vector<std::uint32_t> RunFragmentUint(const std::string& fragment, int width, int height,
                                           const std::vector<GpuInput>& inputs = {},
                                           const GpuUniforms& uniforms = {});

// A vertex run: `count` vertices (gl_VertexID 0 .. count - 1) with the
// rasteriser off, capturing the vertex output named `result` (vec4 or uvec4)
// by transform feedback. Four words per vertex.
std::vector<float> RunVertexFloat(const std::string& vertex, int count,
                                  const std::vector<GpuInput>& inputs = {}, const GpuUniforms& uniforms = {});
std::vector<std::uint32_t> RunVertexUint(const std::string& vertex, int count,
                                         const std::vector<GpuInput>& inputs = {},
                                         const GpuUniforms& uniforms = {});

// Compiles both stages (fragment may be empty) after InjectPrelude and links
// them, capturing `varyings` interleaved when given. 0 and *log on failure.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment,
                   const std::vector<const char*>& varyings, std::string* log);

// The full-screen quad as the host's screen quad lays it out: six vertices
// of (u, v, x, y, z), positions at attribute 0 and texture coordinates at 1,
// (0, 0) at clip (-1, -1) and (1, 1) at clip (1, 1).
struct GpuQuad {
    GLuint vao = 0;
    GLuint buffer = 0;

    void Make();
    void Draw() const;
    void Release();
};

// Sets the uniforms of u on the bound program, inputs' samplers included.
void SetUniforms(GLuint program, const GpuUniforms& u);

float FromBits(std::uint32_t word);
std::uint32_t ToBits(float value);

} // namespace testsupport
