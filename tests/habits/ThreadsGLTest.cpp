// Hosts that render on several threads, each with a context of its own: two
// threads instantiate, render and free instances of the module at once, from
// a prototype neither has built yet, and two threads read the display texts
// of their own instances. Meant to run under ThreadSanitizer too (the CI's
// tsan stage), where any unguarded table or buffer is a reported race.
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "support/ModuleTest.h"

#include <GL/glew.h>

#include <atomic>
#include <thread>

namespace {

constexpr int Width = 64, Height = 36;

struct ThreadFrames {
    std::vector<std::uint8_t> first;
    std::vector<std::string> problems;
};

// What one host thread does: its own context, one instance, frames, the end.
void RenderOnThisThread(const host::Plugin& plugin, int frames, ThreadFrames& out) {
    std::string error;
    // A query that needs the prototype, which another thread may be making.
    if (plugin.GetNumParameters() != 12u)
        out.problems.push_back("the parameter count is not 12");
    std::unique_ptr<host::HeadlessContext> context = host::HeadlessContext::Create(&error);
    if (!context) {
        out.problems.push_back(error);
        return;
    }
    host::EnableGlDebug();
    host::Framebuffer target;
    if (!target.Create(Width, Height, host::PixelFormat::RGBA8, &error))
        out.problems.push_back(error);
    target.Bind();
    const FFInstanceID id = plugin.InstantiateGL({0, 0, Width, Height});
    if (!id || !plugin.SetParameter(id, 1, 1.0f))
        out.problems.push_back("InstantiateGL or SetParameter failed");
    for (int frame = 0; id && frame < frames; ++frame) {
        target.Bind();
        if (!plugin.ProcessOpenGL(id, target.Name()))
            out.problems.push_back("ProcessOpenGL failed");
        if (frame == 0)
            out.first = target.ReadBytes();
    }
    if (id && !plugin.DeinstantiateGL(id))
        out.problems.push_back("DeinstantiateGL failed");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
    for (const std::string& e : host::TakeGlErrors())
        out.problems.push_back("GL error: " + e);
    context.reset();
}

class ThreadsTest : public testsupport::ModuleTest {};

TEST_F(ThreadsTest, TwoThreadsWithContextsOfTheirOwn) {
    // Both threads find no prototype and make it at once; the first round is
    // also the module's first instantiation, so both load GL entry points.
    ASSERT_TRUE(plugin->Deinitialise());
    std::vector<ThreadFrames> firsts;
    for (int round = 0; round < 2; ++round) {
        ThreadFrames a, b;
        std::thread first(RenderOnThisThread, std::cref(*plugin), 10, std::ref(a));
        std::thread second(RenderOnThisThread, std::cref(*plugin), 10, std::ref(b));
        first.join();
        second.join();
        for (const std::string& p : a.problems)
            ADD_FAILURE() << "first thread: " << p;
        for (const std::string& p : b.problems)
            ADD_FAILURE() << "second thread: " << p;
        firsts.push_back(std::move(a));
        firsts.push_back(std::move(b));
        ASSERT_TRUE(plugin->Deinitialise());
    }
    // The first frame of a fresh instance does not depend on the clock: it is
    // the same picture on every thread and on this one.
    ThreadFrames reference;
    RenderOnThisThread(*plugin, 1, reference);
    testsupport::Context();
    ASSERT_TRUE(reference.problems.empty()) << reference.problems.front();
    ASSERT_FALSE(reference.first.empty());
    for (const ThreadFrames& f : firsts)
        EXPECT_EQ(f.first, reference.first);
}

TEST_F(ThreadsTest, DisplayTextsOfInstancesOnTwoThreads) {
    host::Framebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(8, 8, host::PixelFormat::RGBA8, &error)) << error;
    const FFInstanceID a = plugin->InstantiateGL({0, 0, 8, 8});
    const FFInstanceID b = plugin->InstantiateGL({0, 0, 8, 8});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(plugin->SetParameter(a, 1, 0.25f));
    ASSERT_TRUE(plugin->SetParameter(b, 1, 0.75f));
    // Display texts need no context: a UI thread may ask while another renders.
    std::atomic<int> wrong{0};
    auto read = [&](FFInstanceID id, const char* expected) {
        for (int i = 0; i < 20'000; ++i)
            if (plugin->GetParameterDisplay(id, 1) != std::optional<std::string>(expected))
                ++wrong;
    };
    std::thread first(read, a, "0.250000");
    std::thread second(read, b, "0.750000");
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(plugin->DeinstantiateGL(a));
    EXPECT_TRUE(plugin->DeinstantiateGL(b));
    target.Release();
}

} // namespace
