// Every registered source compiles under the test context's OpenGL 4.1 core
// driver, and each program the plug-in builds links from them.
#include "ShaderList.h"

#include "host/GlProgram.h"
#include "shaders/Prelude.h"
#include "shaders/Simulation.h"
#include "support/GlTest.h"
#include "support/GpuRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ShaderCompile : public testsupport::GlTest {};

TEST_F(ShaderCompile, EveryRegisteredSourceCompiles) {
    const auto files = shadertest::ShaderFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& f : files) {
        EXPECT_EQ(f.source.rfind("#version 410 core\n", 0), 0u) << f.file;
        EXPECT_EQ(f.source.find("//COMMON"), std::string::npos) << f.file << " still holds the marker";
        const bool vertex = std::strstr(f.file, ".vert") != nullptr;
        std::string log;
        const GLuint shader =
            host::CompileShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, f.source, &log);
        EXPECT_NE(shader, 0u) << f.file << ": " << log;
        glDeleteShader(shader);
    }
}

TEST_F(ShaderCompile, SimulationProgramLinks) {
    std::string log;
    const GLuint program =
        testsupport::LinkProgram(shaders::QuadVertexSource, shaders::SimulationFragmentSource, {}, &log);
    ASSERT_NE(program, 0u) << log;
    EXPECT_EQ(glGetFragDataLocation(program, "o0"), 0);
    EXPECT_EQ(glGetFragDataLocation(program, "o1"), 1);
    // Every uniform the frame driver sends is live, so none lands on -1 unnoticed.
    for (const char* name : {"S0", "S1", "Count", "Frame", "Dt", "FlowT", "FlowFreq", "Turb", "Drag", "Grav",
                             "Aspect", "YS", "YD", "DepthK", "Life", "Time", "Wind"})
        EXPECT_GE(glGetUniformLocation(program, name), 0) << name;
    glDeleteProgram(program);
}

} // namespace
