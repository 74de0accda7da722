// Instance calls and the checked life cycle, against the fake module in the
// test process's headless context. The fake reports what reached it through
// read-only parameter numbers 100 (time), 101/102 (viewport) and 103 (frames).
#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/Plugin.h"
#include "support/GlTest.h"

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr FFUInt32 LastTime = 100, ViewportWidth = 101, ViewportHeight = 102, Frames = 103;

class HostInstance : public testsupport::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        std::string error;
        module = host::Module::Load(FAKE_PLUGIN, &error);
        ASSERT_TRUE(module) << error;
        plugin = std::make_unique<host::Plugin>(*module);
        ASSERT_TRUE(plugin->Initialise());
        ASSERT_TRUE(target.Create(8, 4, host::PixelFormat::RGBA8, &error)) << error;
    }
    void TearDown() override {
        if (id) {
            EXPECT_TRUE(plugin->DeinstantiateGL(id));
        }
        target.Release();
        if (plugin)
            plugin->Deinitialise();
        GlTest::TearDown();
    }
    void Instantiate() {
        id = plugin->InstantiateGL({0, 0, 8, 4});
        ASSERT_NE(id, nullptr);
    }
    FFUInt32 Bits(FFUInt32 index) const { return FloatToBits(plugin->GetParameter(id, index)); }

    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::Plugin> plugin;
    host::Framebuffer target;
    FFInstanceID id = nullptr;
};

TEST_F(HostInstance, RefusedInstantiationIsNull) {
    // The fake answers 0xFFFFFFFF, as SDK-built plug-ins do.
    EXPECT_EQ(plugin->InstantiateGL({0, 0, 0, 4}), nullptr);
}

TEST_F(HostInstance, ParameterValuesTravelAsExactBits) {
    Instantiate();
    EXPECT_EQ(plugin->GetParameter(id, 0), 0.25f);
    const float values[] = {3.7f, -5.0f, 0.0f, -0.0f, std::nanf("0x1234"), INFINITY};
    for (float v : values) {
        ASSERT_TRUE(plugin->SetParameter(id, 0, v));
        EXPECT_EQ(Bits(0), FloatToBits(v)) << v;
    }
    EXPECT_FALSE(plugin->SetParameter(id, 4, 1.0f));
}

TEST_F(HostInstance, TextParameterRoundTrip) {
    Instantiate();
    EXPECT_EQ(plugin->GetParameterText(id, 3), "hello");
    ASSERT_TRUE(plugin->SetParameterText(id, 3, "snow"));
    EXPECT_EQ(plugin->GetParameterText(id, 3), "snow");
}

TEST_F(HostInstance, DisplayTextIsReadToSixteenCharacters) {
    Instantiate();
    // The fake fills its buffer past 16 characters without a terminator.
    EXPECT_EQ(plugin->GetParameterDisplay(id, 0), "        0.250000");
    EXPECT_FALSE(plugin->GetParameterDisplay(id, 3));
}

TEST_F(HostInstance, TimeAndResizeArrive) {
    Instantiate();
    ASSERT_TRUE(plugin->SetTime(id, 1.5));
    EXPECT_EQ(plugin->GetParameter(id, LastTime), 1.5f);
    ASSERT_TRUE(plugin->Resize(id, {0, 0, 16, 9}));
    EXPECT_EQ(Bits(ViewportWidth), 16u);
    EXPECT_EQ(Bits(ViewportHeight), 9u);
    EXPECT_FALSE(plugin->GetInputStatus(id, 0));
}

TEST_F(HostInstance, CheckedLifeCycleDrawsIntoTheHostFramebuffer) {
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 8, 4}));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), 0, 1.0f));
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), 1, 1.0f));
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    EXPECT_EQ(FloatToBits(plugin->GetParameter(instance.Id(), Frames)), 2u);
    const std::vector<std::uint8_t> pixels = target.ReadBytes();
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 255);
        EXPECT_NEAR(pixels[i + 1], 128, 1);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_EQ(pixels[i + 3], 255);
    }
    ASSERT_TRUE(instance.Resize({0, 0, 4, 2}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(instance.DeinstantiateGL());
    EXPECT_TRUE(instance.TakeProblems().empty());
}

TEST_F(HostInstance, CheckedInstanceReportsStateLeftBehind) {
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 8, 4}));
    // "Mess" makes the fake leave blending on after its frame.
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), 2, 1.0f));
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    const std::vector<std::string> problems = instance.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "after ProcessOpenGL: GL_BLEND is enabled, expected disabled");

    glDisable(GL_BLEND);
    ASSERT_TRUE(plugin->SetParameter(instance.Id(), 2, 0.0f));
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    EXPECT_TRUE(instance.TakeProblems().empty());
    ASSERT_TRUE(instance.DeinstantiateGL());
}

TEST_F(HostInstance, CheckedInstanceReportsTheWrongFramebuffer) {
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 8, 4}));
    ASSERT_TRUE(instance.ProcessOpenGL(target));
    EXPECT_TRUE(instance.TakeProblems().empty());
    // A call that changes the framebuffer binding on its own is caught too:
    // here the caller does it between calls, so the next check sees it.
    host::Framebuffer other;
    std::string error;
    ASSERT_TRUE(other.Create(2, 2, host::PixelFormat::RGBA8, &error)) << error;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, other.Name());
    ASSERT_TRUE(instance.Resize({0, 0, 8, 4}));
    const std::vector<std::string> problems = instance.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("read framebuffer"), std::string::npos) << problems[0];
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    other.Release();
    ASSERT_TRUE(instance.DeinstantiateGL());
    EXPECT_TRUE(instance.TakeProblems().empty());
}

// Every call the checked instance wraps: an error the caller left pending is
// reported as the caller's, before that call, and not as the plug-in's.
TEST_F(HostInstance, GlErrorsBeforeACallAreTheCallers) {
    struct WrappedCall {
        const char* name;
        bool (*call)(host::CheckedInstance&, const host::Framebuffer&);
    };
    const WrappedCall calls[] = {
        {"InstantiateGL",
         [](host::CheckedInstance& i, const host::Framebuffer&) {
             return i.InstantiateGL({0, 0, 8, 4});
         }},
        {"ProcessOpenGL",
         [](host::CheckedInstance& i, const host::Framebuffer& t) { return i.ProcessOpenGL(t); }},
        {"Resize",
         [](host::CheckedInstance& i, const host::Framebuffer&) {
             return i.Resize({0, 0, 4, 2});
         }},
        {"DeinstantiateGL",
         [](host::CheckedInstance& i, const host::Framebuffer&) { return i.DeinstantiateGL(); }},
    };
    for (const WrappedCall& c : calls) {
        SCOPED_TRACE(c.name);
        host::CheckedInstance instance(*plugin);
        if (std::string(c.name) != "InstantiateGL") {
            ASSERT_TRUE(instance.InstantiateGL({0, 0, 8, 4}));
            ASSERT_TRUE(instance.TakeProblems().empty());
        }
        glEnable(0x1234); // GL_INVALID_ENUM, raised by the test itself
        ASSERT_TRUE(c.call(instance, target));
        const std::vector<std::string> problems = instance.TakeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(std::string("before ") + c.name + ": GL error: ", 0), 0u) << problems[0];
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (instance.Id()) {
            ASSERT_TRUE(instance.DeinstantiateGL());
            EXPECT_TRUE(instance.TakeProblems().empty());
        }
    }
}

} // namespace
