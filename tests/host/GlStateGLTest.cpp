// The default-state check against a table of deliberate changes: each must be
// reported, and putting it back must clear the report.
#include "host/GlProgram.h"
#include "host/GlState.h"
#include "support/GlTest.h"

#include <GL/glew.h>

#include <functional>

namespace {

struct Objects {
    GLuint textures[3] = {}; // 2D, cube map, 3D
    GLuint buffer = 0;
    GLuint vao = 0;
    GLuint program = 0;
};

class HostGlState : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // A texture takes its target at first bind, so one name per target.
        glGenTextures(3, objects.textures);
        glGenBuffers(1, &objects.buffer);
        glGenVertexArrays(1, &objects.vao);
        glGenFramebuffers(1, &fbo);
        objects.program = LinkProgram();
        ASSERT_NE(objects.program, 0u);
    }
    void TearDown() override {
        glDeleteProgram(objects.program);
        glDeleteFramebuffers(1, &fbo);
        glDeleteVertexArrays(1, &objects.vao);
        glDeleteBuffers(1, &objects.buffer);
        glDeleteTextures(3, objects.textures);
        GlTest::TearDown();
    }
    static GLuint LinkProgram() {
        const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
        const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        return host::LinkProgram(vs, fs, nullptr);
    }

    Objects objects;
    GLuint fbo = 0;
};

struct Change {
    const char* what;
    std::function<void(const Objects&)> apply;
    std::function<void()> restore;
    const char* reported;
    size_t lines = 1;
};

GLint LastUnit() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return units - 1;
}

void OnUnit(GLint unit, const std::function<void()>& f) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    f();
    glActiveTexture(GL_TEXTURE0);
}

const Change Changes[] = {
    {"program", [](const Objects& o) { glUseProgram(o.program); }, [] { glUseProgram(0); }, "program "},
    {"active unit", [](const Objects&) { glActiveTexture(GL_TEXTURE2); },
     [] { glActiveTexture(GL_TEXTURE0); }, "active texture unit is 2"},
    {"2D texture on unit 3",
     [](const Objects& o) { OnUnit(3, [&] { glBindTexture(GL_TEXTURE_2D, o.textures[0]); }); },
     [] { OnUnit(3, [] { glBindTexture(GL_TEXTURE_2D, 0); }); }, "to GL_TEXTURE_2D on unit 3"},
    {"cube map on unit 0", [](const Objects& o) { glBindTexture(GL_TEXTURE_CUBE_MAP, o.textures[1]); },
     [] { glBindTexture(GL_TEXTURE_CUBE_MAP, 0); }, "to GL_TEXTURE_CUBE_MAP on unit 0"},
    {"3D texture on the last unit",
     [](const Objects& o) { OnUnit(LastUnit(), [&] { glBindTexture(GL_TEXTURE_3D, o.textures[2]); }); },
     [] { OnUnit(LastUnit(), [] { glBindTexture(GL_TEXTURE_3D, 0); }); }, "to GL_TEXTURE_3D on unit "},
    {"array buffer", [](const Objects& o) { glBindBuffer(GL_ARRAY_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_ARRAY_BUFFER, 0); }, "GL_ARRAY_BUFFER "},
    {"uniform buffer", [](const Objects& o) { glBindBuffer(GL_UNIFORM_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_UNIFORM_BUFFER, 0); }, "GL_UNIFORM_BUFFER "},
    {"pixel pack buffer", [](const Objects& o) { glBindBuffer(GL_PIXEL_PACK_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_PIXEL_PACK_BUFFER, 0); }, "GL_PIXEL_PACK_BUFFER "},
    {"pixel unpack buffer", [](const Objects& o) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }, "GL_PIXEL_UNPACK_BUFFER "},
    {"draw indirect buffer", [](const Objects& o) { glBindBuffer(GL_DRAW_INDIRECT_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0); }, "GL_DRAW_INDIRECT_BUFFER "},
    {"transform feedback buffer",
     [](const Objects& o) { glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, o.buffer); },
     [] { glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0); }, "GL_TRANSFORM_FEEDBACK_BUFFER "},
    {"vertex array", [](const Objects& o) { glBindVertexArray(o.vao); }, [] { glBindVertexArray(0); },
     "vertex array "},
    {"element buffer in a vertex array",
     [](const Objects& o) {
         glBindVertexArray(o.vao);
         glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffer);
     },
     [] {
         glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
         glBindVertexArray(0);
     },
     "GL_ELEMENT_ARRAY_BUFFER ", 2},
    {"polygon mode", [](const Objects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
     [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }, "polygon mode is GL_LINE"},
    {"cull face", [](const Objects&) { glEnable(GL_CULL_FACE); }, [] { glDisable(GL_CULL_FACE); },
     "GL_CULL_FACE is enabled"},
    {"front face", [](const Objects&) { glFrontFace(GL_CW); }, [] { glFrontFace(GL_CCW); },
     "front face is GL_CW"},
    {"blend on", [](const Objects&) { glEnable(GL_BLEND); }, [] { glDisable(GL_BLEND); },
     "GL_BLEND is enabled"},
    {"blend on draw buffer 1", [](const Objects&) { glEnablei(GL_BLEND, 1); },
     [] { glDisablei(GL_BLEND, 1); }, "GL_BLEND is enabled for draw buffer 1"},
    {"blend equation", [](const Objects&) { glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX); },
     [] { glBlendEquation(GL_FUNC_ADD); }, "blend equation (alpha) is GL_MAX"},
    {"blend factors",
     [](const Objects&) { glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO); },
     [] { glBlendFunc(GL_ONE, GL_ZERO); }, "blend destination factor (rgb) is GL_ONE_MINUS_SRC_ALPHA"},
    {"depth test", [](const Objects&) { glEnable(GL_DEPTH_TEST); }, [] { glDisable(GL_DEPTH_TEST); },
     "GL_DEPTH_TEST is enabled"},
    {"depth mask", [](const Objects&) { glDepthMask(GL_FALSE); }, [] { glDepthMask(GL_TRUE); },
     "depth write mask is off"},
    {"depth function", [](const Objects&) { glDepthFunc(GL_LEQUAL); }, [] { glDepthFunc(GL_LESS); },
     "depth function is GL_LEQUAL"},
    {"stencil test", [](const Objects&) { glEnable(GL_STENCIL_TEST); }, [] { glDisable(GL_STENCIL_TEST); },
     "GL_STENCIL_TEST is enabled"},
    {"scissor test", [](const Objects&) { glEnable(GL_SCISSOR_TEST); }, [] { glDisable(GL_SCISSOR_TEST); },
     "GL_SCISSOR_TEST is enabled"},
    {"colour mask", [](const Objects&) { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
     [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }, "colour mask is RGB-"},
    {"colour mask of draw buffer 2",
     [](const Objects&) { glColorMaski(2, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE); },
     [] { glColorMaski(2, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }, "colour mask of draw buffer 2 is -GBA"},
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST_F(HostGlState, FreshContextIsDefault) {
    EXPECT_EQ(Joined(host::CheckDefaultGlState(0u)), "");
}

TEST_F(HostGlState, EveryChangeIsReportedAndRestoringClearsIt) {
    for (const Change& c : Changes) {
        SCOPED_TRACE(c.what);
        c.apply(objects);
        const std::vector<std::string> found = host::CheckDefaultGlState(0u);
        EXPECT_EQ(found.size(), c.lines) << Joined(found);
        EXPECT_NE(Joined(found).find(c.reported), std::string::npos) << Joined(found);
        c.restore();
        EXPECT_EQ(Joined(host::CheckDefaultGlState(0u)), "");
    }
}

TEST_F(HostGlState, CheckLeavesTheActiveUnitAsFound) {
    glActiveTexture(GL_TEXTURE5);
    host::CheckDefaultGlState();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE5);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(HostGlState, FramebufferIsCheckedOnlyWhenExpected) {
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    EXPECT_EQ(Joined(host::CheckDefaultGlState()), "");
    EXPECT_EQ(Joined(host::CheckDefaultGlState(fbo)), "");
    EXPECT_EQ(host::CheckDefaultGlState(0u).size(), 2u);
    // Draw and read are checked apart: a plug-in may restore one and forget the other.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, other);
    const std::vector<std::string> found = host::CheckDefaultGlState(fbo);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
              "read framebuffer " + std::to_string(other) + " is bound, expected " + std::to_string(fbo));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
}

// Against a snapshot at entry: a piece the contract resets may come back as
// found or at its reset value; one it leaves open only as found.
TEST_F(HostGlState, SnapshotsAcceptStateAsFoundOrAsReset) {
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(objects.program);
    const host::GlSnapshot entry = host::TakeGlSnapshot();
    EXPECT_EQ(Joined(host::CompareGlSnapshots(entry, host::TakeGlSnapshot())), "");

    glDisable(GL_BLEND);
    glUseProgram(0);
    EXPECT_EQ(Joined(host::CompareGlSnapshots(entry, host::TakeGlSnapshot())), "");

    glDisable(GL_SCISSOR_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(Joined(host::CompareGlSnapshots(entry, host::TakeGlSnapshot())),
              "GL_SCISSOR_TEST is disabled, expected enabled\n"
              "blend source factor (rgb) is GL_SRC_ALPHA, expected GL_ONE\n"
              "blend source factor (alpha) is GL_SRC_ALPHA, expected GL_ONE\n"
              "blend destination factor (rgb) is GL_ONE, expected GL_ZERO\n"
              "blend destination factor (alpha) is GL_ONE, expected GL_ZERO\n");
    glBlendFunc(GL_ONE, GL_ZERO);

    glEnable(GL_SCISSOR_TEST);
    glBindVertexArray(objects.vao);
    EXPECT_EQ(Joined(host::CompareGlSnapshots(entry, host::TakeGlSnapshot())),
              "vertex array is " + std::to_string(objects.vao) + ", expected 0\n");
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace
