// The GL call counter in-process: GLEW calls through the swapped pointers, GL
// 1.x calls through the interposed entry points, both only while counting is
// on, and the count of vertices drawn as points.
#include "bench/kit/GlCallCounter.h"
#include "host/GlDebug.h"
#include "host/GlProgram.h"
#include "host/LoadGLEntryPoints.h"
#include "support/GlTest.h"

#include <GL/glew.h>

namespace {

class GlCallCounterTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        bench::kit::InstallGlCallCounter();
        bench::kit::TakeGlCalls();
    }
    void TearDown() override {
        bench::kit::SetGlCounting(false);
        GlTest::TearDown();
    }
};

TEST_F(GlCallCounterTest, CountsGlewAndCoreCallsByName) {
    bench::kit::SetGlCounting(true);
    glActiveTexture(GL_TEXTURE1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, 8, 8);
    bench::kit::SetGlCounting(false);
    const bench::kit::GlCalls calls = bench::kit::TakeGlCalls();
    EXPECT_EQ(calls.Of("glActiveTexture"), 2u);
    EXPECT_EQ(calls.Of("glBindTexture"), 1u);
    EXPECT_EQ(calls.Of("glViewport"), 1u);
    EXPECT_EQ(calls.total, 4u);
    EXPECT_EQ(calls.byName.size(), 3u);
}

TEST_F(GlCallCounterTest, CountsTheUniformSettersAndBindingsOfAFrame) {
    // Calls to location -1 and to name 0 are legal no-ops, so any entry point
    // can be called here without a program or objects.
    bench::kit::SetGlCounting(true);
    glUniform1f(-1, 0.0f);
    glUniform2f(-1, 0.0f, 0.0f);
    glUniform3f(-1, 0.0f, 0.0f, 0.0f);
    glUniform1i(-1, 0);
    glUniform2i(-1, 0, 0);
    glUniform1ui(-1, 0u);
    glUniform2ui(-1, 0u, 0u);
    const GLint words[2] = {0, 0};
    glUniform1iv(-1, 2, words);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glGetUniformLocation(0, "Name");
    bench::kit::SetGlCounting(false);
    host::TakeGlErrors(); // glGetUniformLocation(0, ...) is an error by design
    const bench::kit::GlCalls calls = bench::kit::TakeGlCalls();
    for (const char* name : {"glUniform1f", "glUniform2f", "glUniform3f", "glUniform1i", "glUniform2i",
                             "glUniform1ui", "glUniform2ui", "glUniform1iv", "glUseProgram",
                             "glBindFramebuffer", "glBindVertexArray", "glGetUniformLocation"})
        EXPECT_EQ(calls.Of(name), 1u) << name;
}

TEST_F(GlCallCounterTest, NothingCountedWhileOffAndTakeStartsAgain) {
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, 8, 8);
    EXPECT_EQ(bench::kit::TakeGlCalls().total, 0u);

    bench::kit::SetGlCounting(true);
    glViewport(0, 0, 8, 8);
    bench::kit::SetGlCounting(false);
    EXPECT_EQ(bench::kit::TakeGlCalls().total, 1u);
    EXPECT_EQ(bench::kit::TakeGlCalls().total, 0u);
}

TEST_F(GlCallCounterTest, SurvivesGlewInitAndRepeatedInstalls) {
    // A module's glewInit puts GLEW's own pointers back; installing again
    // counts again, and installing twice does not count twice.
    std::string error;
    ASSERT_TRUE(host::LoadGLEntryPoints(&error)) << error;
    bench::kit::SetGlCounting(true);
    glActiveTexture(GL_TEXTURE0);
    bench::kit::SetGlCounting(false);
    EXPECT_EQ(bench::kit::TakeGlCalls().Of("glActiveTexture"), 0u);

    bench::kit::InstallGlCallCounter();
    bench::kit::InstallGlCallCounter();
    bench::kit::SetGlCounting(true);
    glActiveTexture(GL_TEXTURE0);
    bench::kit::SetGlCounting(false);
    EXPECT_EQ(bench::kit::TakeGlCalls().Of("glActiveTexture"), 1u);
}

TEST_F(GlCallCounterTest, AddsUpPointVerticesOnly) {
    GLuint vao = 0, fbo = 0, texture = 0;
    glGenVertexArrays(1, &vao);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::string log;
    const GLuint program = host::LinkProgram(vs, fs, &log);
    ASSERT_NE(program, 0u) << log;
    glUseProgram(program);
    glBindVertexArray(vao);
    glViewport(0, 0, 4, 4);

    bench::kit::SetGlCounting(true);
    glDrawArrays(GL_POINTS, 0, 7);
    glDrawArrays(GL_POINTS, 3, 5);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    bench::kit::SetGlCounting(false);
    glDrawArrays(GL_POINTS, 0, 100);
    const bench::kit::GlCalls calls = bench::kit::TakeGlCalls();
    EXPECT_EQ(calls.points, 12u);
    EXPECT_EQ(calls.Of("glDrawArrays"), 3u);

    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(GlCallCounterTest, ExecutableExportsEveryInterposedEntryPoint) {
    // Linked with the counter's dynamic list: a module would bind to us.
    const std::vector<std::string> missing = bench::kit::CoreCallsNotInterposed();
    EXPECT_TRUE(missing.empty()) << missing.front();
}

} // namespace
