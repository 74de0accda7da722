// Zel_Snow_FREE driven as a strict host drives any FFGL plug-in: info before
// and after initialise, frames before any time arrives, repeated values, both
// kinds of resize, two instances at once, the default-state check after every
// call. Only the binary interface is used; small viewports keep llvmpipe quick.
#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/Plugin.h"
#include "support/ModuleTest.h"

#include <GL/glew.h>

#include <memory>
#include <optional>

namespace {

class HostZelSnow : public testsupport::ModuleTest {
  protected:
    void TearDown() override {
        for (host::Framebuffer* fb : {&first, &second})
            fb->Release();
        ModuleTest::TearDown();
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
    void Make(host::Framebuffer& fb, int w, int h) {
        std::string error;
        ASSERT_TRUE(fb.Create(w, h, host::PixelFormat::RGBA8, &error)) << error;
    }

    host::Framebuffer first, second;
};

TEST_F(HostZelSnow, InfoIsTheSameBeforeAndAfterInitialise) {
    struct Reading {
        const char* when;
        std::optional<host::PluginInfo> info;
    };
    const Reading readings[] = {{"before Initialise", infoBeforeInitialise},
                                {"after Initialise", plugin->GetInfo()}};
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.when);
        ASSERT_TRUE(r.info);
        EXPECT_EQ(r.info->name, "ZelSnow FREE");
        EXPECT_EQ(r.info->id, "KVQL");
        EXPECT_EQ(r.info->apiMajor, 2u);
        EXPECT_EQ(r.info->apiMinor, 3u);
        EXPECT_EQ(r.info->type, FF_SOURCE);
    }
}

TEST_F(HostZelSnow, LifeCycleLeavesTheDefaultStateAndPremultipliedOutput) {
    Make(first, 32, 18);
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 32, 18}));
    // Hosts render thumbnails before any time arrives.
    ASSERT_TRUE(instance.ProcessOpenGL(first));
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(plugin->SetTime(instance.Id(), frame / 60.0));
        // Event buttons and some hosts send the same value every frame.
        ASSERT_TRUE(plugin->SetParameter(instance.Id(), 1, 1.0f));
        ASSERT_TRUE(instance.ProcessOpenGL(first));
    }
    const std::vector<std::uint8_t> pixels = first.ReadBytes();
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(pixels[i + c], pixels[i + 3] + 1) << "pixel " << i / 4 << " is not premultiplied";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(instance.DeinstantiateGL());
    EXPECT_EQ(Joined(instance.TakeProblems()), "");
}

TEST_F(HostZelSnow, ResizeByCallAndByReinstantiation) {
    Make(first, 24, 12);
    Make(second, 12, 24);
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 24, 12}));
    ASSERT_TRUE(instance.ProcessOpenGL(first));
    ASSERT_TRUE(instance.Resize({0, 0, 12, 24}));
    ASSERT_TRUE(instance.ProcessOpenGL(second));
    ASSERT_TRUE(instance.DeinstantiateGL());
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 24, 12}));
    ASSERT_TRUE(instance.ProcessOpenGL(first));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(instance.DeinstantiateGL());
    EXPECT_EQ(Joined(instance.TakeProblems()), "");
}

TEST_F(HostZelSnow, TwoInstancesAtOnce) {
    Make(first, 16, 8);
    Make(second, 8, 16);
    host::CheckedInstance a(*plugin), b(*plugin);
    ASSERT_TRUE(a.InstantiateGL({0, 0, 16, 8}));
    ASSERT_TRUE(b.InstantiateGL({0, 0, 8, 16}));
    ASSERT_TRUE(plugin->SetParameter(b.Id(), 10, 1.0f));
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(a.ProcessOpenGL(first));
        ASSERT_TRUE(b.ProcessOpenGL(second));
    }
    // Values belong to their instance.
    EXPECT_EQ(plugin->GetParameter(a.Id(), 10), 0.0f);
    EXPECT_EQ(plugin->GetParameter(b.Id(), 10), 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(a.DeinstantiateGL());
    ASSERT_TRUE(b.DeinstantiateGL());
    EXPECT_EQ(Joined(a.TakeProblems()) + Joined(b.TakeProblems()), "");
}

TEST_F(HostZelSnow, ParameterCallsThroughTheHostInterface) {
    Make(first, 8, 8);
    host::CheckedInstance instance(*plugin);
    ASSERT_TRUE(instance.InstantiateGL({0, 0, 8, 8}));
    const FFInstanceID id = instance.Id();
    EXPECT_EQ(plugin->GetParameter(id, 1), 0.5f);
    EXPECT_EQ(plugin->GetParameterDisplay(id, 1), "0.500000");
    ASSERT_TRUE(plugin->SetParameter(id, 4, -0.25f));
    EXPECT_EQ(plugin->GetParameterDisplay(id, 4), "-0.250000");
    EXPECT_FALSE(plugin->SetParameter(id, 12, 1.0f));
    EXPECT_EQ(plugin->GetParameter(id, 12), 0.0f);
    EXPECT_FALSE(plugin->GetParameterDisplay(id, 12));
    ASSERT_TRUE(instance.DeinstantiateGL());
    EXPECT_EQ(Joined(instance.TakeProblems()), "");
}

} // namespace
