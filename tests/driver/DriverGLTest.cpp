// The frame driver and GPU resources from inside: ZelSnowFree driven directly
// from the static libraries with a test-driven clock, checking what the host
// cannot see (GL names, the recorded viewport, the uniforms the passes sent).
#include "engine/DrivenClock.h"
#include "engine/FrameSettings.h"
#include "engine/GpuResources.h"
#include "engine/PointSize.h"
#include "engine/StepClock.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/GlState.h"
#include "plugin/ZelSnowFree.h"
#include "shaders/Composite.h"
#include "shaders/Prelude.h"
#include "shaders/Simulation.h"
#include "shaders/Sprite.h"
#include "support/GlTest.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned Amount = 1;
constexpr std::int64_t Ms = 1'000'000;

class DriverTest : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        engine::SetDrivenClockNs(5'000'000'000);
    }

    // A plug-in as the framework makes it: defaults stored, then InitGL.
    std::unique_ptr<ZelSnowFree> Make(FFGLViewportStruct vp) {
        auto z = std::make_unique<ZelSnowFree>();
        for (unsigned i = 0; i < 12; ++i)
            z->SetFloatParameter(i, z->GetFloatParameter(i));
        EXPECT_EQ(z->InitGL(&vp), FF_SUCCESS);
        return z;
    }
    FFResult Frame(ZelSnowFree& z, const host::Framebuffer& fb) {
        ProcessOpenGLStruct frame{0, nullptr, fb.Name()};
        fb.Bind();
        return z.ProcessOpenGL(&frame);
    }
    void Finish(std::unique_ptr<ZelSnowFree> z) { EXPECT_EQ(z->DeInitGL(), FF_SUCCESS); }
    host::Framebuffer& Target(int w, int h) {
        std::string error;
        EXPECT_TRUE(fb.Create(w, h, host::PixelFormat::RGBA32F, &error)) << error;
        return fb;
    }
    void TearDown() override {
        fb.Release();
        GlTest::TearDown();
    }
    host::Framebuffer fb;
};

// The value a pass last sent, read back from its program.
float Uniform(const ffglex::FFGLShader& shader, const char* name) {
    float v = NAN;
    glGetUniformfv(shader.GetGLID(), glGetUniformLocation(shader.GetGLID(), name), &v);
    return v;
}
unsigned UniformU(const ffglex::FFGLShader& shader, const char* name) {
    unsigned v = 0;
    glGetUniformuiv(shader.GetGLID(), glGetUniformLocation(shader.GetGLID(), name), &v);
    return v;
}

std::vector<float> ReadTexture(GLuint texture) {
    std::vector<float> texels(512 * 512 * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

bool AllNamesZero(const engine::GpuResources& g) {
    return g.simShader.GetGLID() == 0 && g.spriteShader.GetGLID() == 0 && g.compositeShader.GetGLID() == 0 &&
           g.accTarget.GetGLID() == 0 && g.pointVAO == 0 && g.stateFBOs[0] == 0 && g.stateFBOs[1] == 0 &&
           g.stateTextures[0] == 0 && g.stateTextures[1] == 0 && g.stateTextures[2] == 0 &&
           g.stateTextures[3] == 0;
}

TEST_F(DriverTest, InitGLBuildsZeroedStateAndRecordsTheViewport) {
    auto z = Make({0, 0, 1920, 1080});
    const engine::GpuResources& g = z->Gpu();
    const FFGLViewportStruct& vp = z->Viewport();
    EXPECT_EQ(vp.x, 0u);
    EXPECT_EQ(vp.y, 0u);
    EXPECT_EQ(vp.width, 1920u);
    EXPECT_EQ(vp.height, 1080u);
    EXPECT_NE(g.simShader.GetGLID(), 0u);
    EXPECT_NE(g.spriteShader.GetGLID(), 0u);
    EXPECT_NE(g.compositeShader.GetGLID(), 0u);
    EXPECT_NE(g.pointVAO, 0u);
    EXPECT_EQ(g.accTarget.GetWidth(), 0);
    for (GLuint t : g.stateTextures) {
        const std::vector<float> texels = ReadTexture(t);
        EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](float v) { return v == 0.0f; }));
    }
    GLfloat range[2] = {1, 64};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    EXPECT_EQ(g.maxPointSize, engine::LimitPointSize(range[1]));

    Target(1920, 1080);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(g.accTarget.GetWidth(), 1920);
    EXPECT_EQ(g.accTarget.GetHeight(), 1080);
    Finish(std::move(z));
}

TEST_F(DriverTest, FreshInstancesStartAlike) {
    ZelSnowFree a, b;
    for (const ZelSnowFree* z : {&a, &b}) {
        EXPECT_TRUE(z->Timing().forceStep);
        EXPECT_FALSE(z->Timing().clockStarted);
        EXPECT_EQ(z->Timing().stepCount, 0u);
        EXPECT_EQ(z->Gpu().maxPointSize, 64.0f);
        EXPECT_EQ(z->Gpu().stateIndex, 0);
        EXPECT_TRUE(AllNamesZero(z->Gpu()));
    }
    EXPECT_EQ(std::memcmp(a.Credit(), b.Credit(), 28 * sizeof(std::int32_t)), 0);
}

TEST_F(DriverTest, FailingSimulationProgramStopsInitGL) {
    const char* broken = "#version 410 core\nthis is not glsl\n";
    engine::ProgramSources sources = engine::ShippedSources();
    sources.simulationFragment = broken;
    // Were the later programs attempted, their own errors would show too.
    sources.spriteVertex = "#version 410 core\nsprite vertex broken\n";
    sources.compositeFragment = "#version 410 core\ncomposite broken\n";
    engine::GpuResources gpu;
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine::InitGL(gpu, sources), FF_FAIL);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Fragment Shader error: "), std::string::npos) << out;
    EXPECT_EQ(out.find("Fragment Shader error: "), out.rfind("Fragment Shader error: ")) << out;
    EXPECT_EQ(out.find("Vertex Shader error: "), std::string::npos) << out;
    EXPECT_TRUE(AllNamesZero(gpu));
    EXPECT_EQ(engine::DeInitGL(gpu), FF_SUCCESS);
    // The driver reports the compile failure through KHR_debug too; that is
    // the one error this test expects.
    for (const std::string& e : host::TakeGlErrors())
        EXPECT_NE(e.find("error"), std::string::npos) << e;
}

TEST_F(DriverTest, DeInitGLTwiceDeletesNothingTheSecondTime) {
    auto z = Make({0, 0, 64, 36});
    Target(64, 36);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->DeInitGL(), FF_SUCCESS);
    EXPECT_TRUE(AllNamesZero(z->Gpu()));
    // Names freed by the first call come back from the driver; a second call
    // that deleted anything would take them from their new owner.
    GLuint textures[6], framebuffers[3], arrays[2];
    glGenTextures(6, textures);
    glGenFramebuffers(3, framebuffers);
    glGenVertexArrays(2, arrays);
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(z->DeInitGL(), FF_SUCCESS);
    for (GLuint t : textures)
        EXPECT_TRUE(glIsTexture(t));
    glDeleteTextures(6, textures);
    glDeleteFramebuffers(3, framebuffers);
    glDeleteVertexArrays(2, arrays);
}

TEST_F(DriverTest, OversizeTargetFailsCleanlyAndRetries) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const unsigned tooWide = static_cast<unsigned>(maxSize) + 1;
    auto z = Make({0, 0, tooWide, 4});
    Target(32, 18);
    fb.Clear(0.5f, 0.25f, 0.125f, 1.0f);
    EXPECT_EQ(Frame(*z, fb), FF_FAIL);
    EXPECT_EQ(z->Gpu().accTarget.GetWidth(), 0);
    const std::vector<float> px = fb.ReadFloat();
    EXPECT_TRUE(px[0] == 0.5f && px[1] == 0.25f && px[2] == 0.125f && px[3] == 1.0f);
    EXPECT_EQ(Frame(*z, fb), FF_FAIL);

    const FFGLViewportStruct good{0, 0, 32, 18};
    EXPECT_EQ(z->Resize(&good), FF_SUCCESS);
    EXPECT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Gpu().accTarget.GetWidth(), 32);
    Finish(std::move(z));
}

// Steps taken and Dt sent over a run of equal frame intervals.
struct Cadence {
    std::int64_t intervalNs;
    int frames;
    int expectedSteps; // after the first, forced frame
    float expectedDt;
};

TEST_F(DriverTest, StepCadenceFollowsTheClock) {
    const Cadence table[] = {
        {6'944'444, 9, 3, 0.0208333f},    // 144 Hz: every third frame
        {8'333'333, 8, 4, 1.0f / 60},     // 120 Hz: every second frame
        {16'566'667, 6, 6, 0.016566667f}, // 60 Hz, 0.1 ms short
        {33'333'333, 5, 5, 0.0333333f},   // 30 Hz
        {100'000'000, 4, 4, 0.05f},       // 10 Hz: capped
    };
    Target(32, 18);
    for (const Cadence& c : table) {
        SCOPED_TRACE(c.intervalNs);
        auto z = Make({0, 0, 32, 18});
        ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
        EXPECT_EQ(z->Timing().stepCount, 1u);
        EXPECT_EQ(Uniform(z->Gpu().simShader, "Dt"), 1.0f / 240);
        EXPECT_EQ(UniformU(z->Gpu().simShader, "Frame"), 1u);
        for (int i = 0; i < c.frames; ++i) {
            engine::AdvanceDrivenClockNs(c.intervalNs);
            ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
        }
        EXPECT_EQ(z->Timing().stepCount, 1u + c.expectedSteps);
        EXPECT_EQ(UniformU(z->Gpu().simShader, "Frame"), 1u + c.expectedSteps);
        EXPECT_NEAR(Uniform(z->Gpu().simShader, "Dt"), c.expectedDt, 2e-6f);
        // The sprite pass's Time is the frame clock, one capped delta per frame.
        const float frameDelta = std::min(c.intervalNs / 1e9f, 0.05f);
        EXPECT_NEAR(Uniform(z->Gpu().spriteShader, "Time"), frameDelta * c.frames, 1e-5f);
        Finish(std::move(z));
    }
}

// The clocks sum in double; each value a step sends is its clock rounded to a
// float, step after step, whatever the intervals.
TEST_F(DriverTest, SendsEachClockRoundedToAFloat) {
    Target(32, 18);
    auto z = Make({0, 0, 32, 18});
    ASSERT_EQ(z->SetFloatParameter(2, 0.8f), FF_SUCCESS); // Speed: the step clocks scale
    const std::int64_t intervals[] = {3 * Ms,     17 * Ms, 1,       9 * Ms, 400 * Ms,
                                      16'566'667, 5 * Ms,  70 * Ms, 12 * Ms};
    for (int round = 0; round < 4; ++round)
        for (std::int64_t interval : intervals) {
            engine::AdvanceDrivenClockNs(interval);
            const std::uint32_t before = z->Timing().stepCount;
            ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
            const engine::FrameTiming& t = z->Timing();
            // Frames between steps send nothing to these two passes.
            if (t.stepCount == before)
                continue;
            EXPECT_EQ(Uniform(z->Gpu().spriteShader, "Time"), static_cast<float>(t.frameClock));
            EXPECT_EQ(Uniform(z->Gpu().simShader, "Time"), static_cast<float>(t.simClock));
            EXPECT_EQ(Uniform(z->Gpu().simShader, "FlowT"), static_cast<float>(t.flowClock));
        }
    Finish(std::move(z));
}

TEST_F(DriverTest, StallGivesOneOrdinaryStep) {
    Target(32, 18);
    auto z = Make({0, 0, 32, 18});
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(2000 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Timing().stepCount, 2u);
    EXPECT_EQ(Uniform(z->Gpu().simShader, "Dt"), 0.05f);
    Finish(std::move(z));
}

TEST_F(DriverTest, ResizeRecreatesTheTargetAndStepsInTheSameFrame) {
    Target(64, 36);
    auto z = Make({0, 0, 64, 36});
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(3 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Timing().stepCount, 1u);
    const FFGLViewportStruct smaller{0, 0, 48, 27};
    ASSERT_EQ(z->Resize(&smaller), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(3 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Timing().stepCount, 2u);
    EXPECT_EQ(z->Gpu().accTarget.GetWidth(), 48);
    EXPECT_EQ(z->Gpu().accTarget.GetHeight(), 27);
    // 6 ms had gathered: more than the 1/240 s floor, so all of it is the step.
    EXPECT_NEAR(Uniform(z->Gpu().simShader, "Dt"), 0.006f, 1e-6f);
    // An origin change alone recreates nothing and forces no step.
    const FFGLViewportStruct moved{3, 2, 48, 27};
    ASSERT_EQ(z->Resize(&moved), FF_SUCCESS);
    const GLuint texture = z->Gpu().accTarget.GetTextureInfo().Handle;
    engine::AdvanceDrivenClockNs(2 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Timing().stepCount, 2u);
    EXPECT_EQ(z->Gpu().accTarget.GetTextureInfo().Handle, texture);
    // A height change alone recreates the target and forces a step too: 1 ms
    // more is short of the 1/240 s floor, so only the resize can step here.
    const FFGLViewportStruct taller{3, 2, 48, 40};
    ASSERT_EQ(z->Resize(&taller), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(1 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    EXPECT_EQ(z->Timing().stepCount, 3u);
    EXPECT_EQ(z->Gpu().accTarget.GetWidth(), 48);
    EXPECT_EQ(z->Gpu().accTarget.GetHeight(), 40);
    Finish(std::move(z));
}

// The simulation pass covers every row that holds an active flake, the last
// partial row included: after the first step the flake at Count - 1 has
// spawned and the texel at Count is untouched. Amount 0.5 leaves 88 flakes in
// a ninth row; Amount 0.1 has fewer flakes than one row holds.
TEST_F(DriverTest, FirstStepSpawnsEveryFlakeBelowCountAndNoneAtIt) {
    struct Row {
        float amount;
        std::int32_t count;
    };
    const Row rows[] = {{0.5f, 4184}, {0.1f, 319}};
    Target(64, 36);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.amount);
        auto z = Make({0, 0, 64, 36});
        ASSERT_EQ(z->SetFloatParameter(Amount, r.amount), FF_SUCCESS);
        ASSERT_EQ(engine::ComputeFrameSettings(z->paramValues, {0, 0, 64, 36}).particleCount, r.count);
        ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
        ASSERT_EQ(z->Timing().stepCount, 1u);
        // Texel id holds (x, y, age, life): a spawned flake is younger than its
        // life; a texel the pass never reached is still all zero.
        const std::vector<float> s0 = ReadTexture(z->Gpu().stateTextures[2 * z->Gpu().stateIndex]);
        const float* last = &s0[4 * static_cast<size_t>(r.count - 1)];
        const float* past = &s0[4 * static_cast<size_t>(r.count)];
        EXPECT_GT(last[3], 0.0f) << "the flake at Count - 1 has no life";
        EXPECT_LT(last[2], last[3]) << "the flake at Count - 1 is not alive";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(past[k], 0.0f) << "the texel at Count was written, component " << k;
        Finish(std::move(z));
    }
}

TEST_F(DriverTest, AmountZeroStepsWithoutPassesAndKeepsTheFlakes) {
    Target(64, 36);
    auto z = Make({0, 0, 64, 36});
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    const int current = z->Gpu().stateIndex;
    const std::vector<float> stored = ReadTexture(z->Gpu().stateTextures[2 * current]);

    ASSERT_EQ(z->SetFloatParameter(Amount, 0.0f), FF_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        engine::AdvanceDrivenClockNs(17 * Ms);
        ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    }
    EXPECT_EQ(z->Timing().stepCount, 4u);
    EXPECT_EQ(z->Gpu().stateIndex, current);
    EXPECT_EQ(ReadTexture(z->Gpu().stateTextures[2 * current]), stored);
    // The target was cleared at each step: nothing left to show.
    const std::vector<float> px = fb.ReadFloat();
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](float v) { return v == 0.0f; }));

    // Raised again, the stored flakes carry on: an update keeps each life.
    ASSERT_EQ(z->SetFloatParameter(Amount, 0.5f), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(17 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    const std::vector<float> next = ReadTexture(z->Gpu().stateTextures[2 * z->Gpu().stateIndex]);
    int keptLife = 0, live = 0;
    for (size_t i = 0; i < stored.size(); i += 4)
        if (stored[i + 3] > 0) {
            ++live;
            keptLife += next[i + 3] == stored[i + 3];
        }
    EXPECT_GT(live, 0);
    EXPECT_GT(keptLife, live * 9 / 10);
    Finish(std::move(z));
}

// Every uniform of the three programs after a step, read back by name and
// type from the program, against the settings of that frame and the step's
// clocks: a wrong name, a swapped value or a wrong setter shows here.
TEST_F(DriverTest, EveryUniformCarriesItsValue) {
    const FFGLViewportStruct vp{3, 2, 40, 24};
    Target(48, 30);
    auto z = Make(vp);
    // Blizzard, with every parameter off its default so no two values coincide.
    const float params[12] = {2.0f, 0.3f, 0.7f, 0.6f, -0.4f, 0.8f, 0.3f, 0.9f, 0.4f, 0.2f, 1.0f, 1.0f};
    for (unsigned i = 0; i < 12; ++i)
        ASSERT_EQ(z->SetFloatParameter(i, params[i]), FF_SUCCESS);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS);
    engine::AdvanceDrivenClockNs(40 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS); // the second step: clocks off zero
    ASSERT_EQ(z->Timing().stepCount, 2u);

    const engine::FrameSettings s = engine::ComputeFrameSettings(z->paramValues, {3, 2, 40, 24});
    const engine::FrameTiming& t = z->Timing();
    const engine::GpuResources& g = z->Gpu();
    const GLuint sim = g.simShader.GetGLID(), sprite = g.spriteShader.GetGLID(),
                 composite = g.compositeShader.GetGLID();
    const float wind = engine::GustWind(s, static_cast<float>(t.gustClock));

    struct Floats {
        GLuint program;
        const char* name;
        GLenum type;
        std::vector<float> value;
    } floats[] = {
        {sim, "Dt", GL_FLOAT, {0.04f}},
        {sim, "FlowT", GL_FLOAT, {static_cast<float>(t.flowClock)}},
        {sim, "FlowFreq", GL_FLOAT, {s.FlowFreq}},
        {sim, "Turb", GL_FLOAT, {s.Turb}},
        {sim, "Drag", GL_FLOAT, {s.Drag}},
        {sim, "Grav", GL_FLOAT, {s.Grav}},
        {sim, "Aspect", GL_FLOAT, {s.Aspect}},
        {sim, "YS", GL_FLOAT, {s.YS}},
        {sim, "YD", GL_FLOAT, {s.YD}},
        {sim, "DepthK", GL_FLOAT, {s.DepthK}},
        {sim, "Life", GL_FLOAT, {8.6399994f}},
        {sim, "Time", GL_FLOAT, {static_cast<float>(t.simClock)}},
        {sim, "Wind", GL_FLOAT, {wind}},
        {sprite, "Aspect", GL_FLOAT, {s.Aspect}},
        {sprite, "YS", GL_FLOAT, {s.YS}},
        // Sent, but the sprite stage uses only YDIV: not an active uniform there.
        {sprite, "YD", GL_NONE, {}},
        {sprite, "DepthK", GL_FLOAT, {s.DepthK}},
        {sprite, "SizePx", GL_FLOAT, {s.SizePx}},
        {sprite, "SizeSpd", GL_FLOAT, {s.SizeSpd}},
        {sprite, "Gain", GL_FLOAT, {s.Gain}},
        {sprite, "Sparkle", GL_FLOAT, {s.Sparkle}},
        {sprite, "Time", GL_FLOAT, {static_cast<float>(t.frameClock)}},
        {sprite, "MaxPt", GL_FLOAT, {g.maxPointSize}},
        {sprite, "HalfH", GL_FLOAT, {s.HalfH}},
        {sprite, "Colour", GL_FLOAT_VEC3, {0.9f, 0.4f, 0.2f}},
        {composite, "Texel", GL_FLOAT_VEC2, {1.0f / 40, 1.0f / 24}},
        {composite, "Px", GL_FLOAT, {s.Px}},
        {composite, "Glow", GL_FLOAT, {s.Glow}},
        {composite, "Black", GL_FLOAT, {1.0f}},
    };
    struct Ints {
        GLuint program;
        const char* name;
        GLenum type;
        GLint size; // array length
        std::vector<int> value;
    } ints[] = {
        {sim, "S0", GL_SAMPLER_2D, 1, {0}},
        {sim, "S1", GL_SAMPLER_2D, 1, {1}},
        {sim, "Count", GL_INT, 1, {s.particleCount}},
        {sim, "Frame", GL_UNSIGNED_INT, 1, {2}},
        {sprite, "S0", GL_SAMPLER_2D, 1, {0}},
        {sprite, "S1", GL_SAMPLER_2D, 1, {1}},
        {composite, "Acc", GL_SAMPLER_2D, 1, {0}},
        {composite, "Credit", GL_INT, 1, {1}},
        {composite, "CRB", GL_INT, 28, std::vector<int>(z->Credit(), z->Credit() + 28)},
        {composite, "Res", GL_INT_VEC2, 1, {40, 24}},
        {composite, "Org", GL_INT_VEC2, 1, {3, 2}},
    };
    // The declared type and array length of an active uniform.
    auto declared = [](GLuint program, const char* name, GLenum* type) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &name, &index);
        GLint size = 0;
        *type = GL_NONE;
        if (index != GL_INVALID_INDEX)
            glGetActiveUniform(program, index, 0, nullptr, &size, type, nullptr);
        return size;
    };
    for (const Floats& f : floats) {
        SCOPED_TRACE(f.name);
        GLenum type;
        EXPECT_EQ(declared(f.program, f.name, &type), f.value.empty() ? 0 : 1);
        EXPECT_EQ(type, f.type);
        if (f.value.empty())
            continue;
        std::vector<float> read(f.value.size(), NAN);
        glGetUniformfv(f.program, glGetUniformLocation(f.program, f.name), read.data());
        EXPECT_EQ(read, f.value);
    }
    for (const Ints& i : ints) {
        SCOPED_TRACE(i.name);
        GLenum type;
        EXPECT_EQ(declared(i.program, i.name, &type), i.size);
        EXPECT_EQ(type, i.type);
        std::vector<int> read;
        for (GLint k = 0; k < i.size; ++k) {
            const std::string name =
                i.size > 1 ? std::string(i.name) + "[" + std::to_string(k) + "]" : i.name;
            const GLint location = glGetUniformLocation(i.program, name.c_str());
            int v[2] = {-7, -7};
            if (type == GL_UNSIGNED_INT)
                glGetUniformuiv(i.program, location, reinterpret_cast<GLuint*>(v));
            else
                glGetUniformiv(i.program, location, v);
            read.insert(read.end(), v, v + (type == GL_INT_VEC2 ? 2 : 1));
        }
        EXPECT_EQ(read, i.value);
    }
    Finish(std::move(z));
}

TEST_F(DriverTest, LeavesTheStateItPromises) {
    Target(40, 24);
    auto z = Make({0, 0, 40, 24});
    glClearColor(0.3f, 0.2f, 0.1f, 0.9f);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS); // a step
    for (const std::string& p : host::CheckDefaultGlState(fb.Name()))
        ADD_FAILURE() << p;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_TRUE(clear[0] == 0 && clear[1] == 0 && clear[2] == 0 && clear[3] == 0);
    EXPECT_FALSE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_TRUE(viewport[0] == 0 && viewport[1] == 0 && viewport[2] == 40 && viewport[3] == 24);

    glClearColor(0.3f, 0.2f, 0.1f, 0.9f);
    engine::AdvanceDrivenClockNs(1 * Ms);
    ASSERT_EQ(Frame(*z, fb), FF_SUCCESS); // no step: the clear colour stays the host's
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.3f);
    EXPECT_EQ(z->Timing().stepCount, 1u);
    for (const std::string& p : host::CheckDefaultGlState(fb.Name()))
        ADD_FAILURE() << p;
    glClearColor(0, 0, 0, 0);
    Finish(std::move(z));
}

} // namespace
