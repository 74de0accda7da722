// Each thread learns the display text of its own value first, then both read
// at once: a text that is not the thread's own came from the other instance
// through a buffer the two share. No name ledger here: it counts on one thread.
#include "host/HabitThreads.h"

#include "host/CheckedInstance.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"

#include <GL/glew.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace host {

namespace {

struct Shared {
    Shared(const Plugin& p, const RunOptions& o, std::optional<FFUInt32> shown)
        : plugin(p), options(o), parameter(shown) {}
    const Plugin& plugin;
    const RunOptions& options;
    std::optional<FFUInt32> parameter;
    bool effect = false;
    std::atomic<int> ready{0};
    std::mutex lock;
    std::vector<std::string> problems;
    std::vector<std::string> texts;
};

// The first standard parameter: its display text follows its value.
std::optional<FFUInt32> DisplayedParameter(const Plugin& plugin) {
    const FFUInt32 count = plugin.GetNumParameters().value_or(0);
    for (FFUInt32 i = 0; i < count; ++i)
        if (plugin.GetParameterType(i) == FF_TYPE_STANDARD)
            return i;
    return std::nullopt;
}

void Report(Shared& shared, const std::string& line) {
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.problems.push_back(line);
}

long ReadDisplays(Shared& shared, FFInstanceID id, const std::string& own, int reads) {
    long foreign = 0;
    for (int r = 0; r < reads && shared.parameter; ++r)
        if (shared.plugin.GetParameterDisplay(id, *shared.parameter).value_or("") != own)
            ++foreign;
    return foreign;
}

void Draw(Shared& shared, int which, Framebuffer& target, CheckedInstance& instance,
          const std::vector<FFGLTextureStruct>& inputs) {
    const std::string who = "thread " + std::to_string(which) + ": ";
    const FFInstanceID id = instance.Id();
    std::string own;
    if (shared.parameter) {
        const std::optional<RangeStruct> range = shared.plugin.GetRange(*shared.parameter);
        const float min = range ? range->min : 0.0f, max = range ? range->max : 1.0f;
        shared.plugin.SetParameter(id, *shared.parameter, min + (max - min) * (which ? 0.75f : 0.25f));
        own = shared.plugin.GetParameterDisplay(id, *shared.parameter).value_or("");
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.texts.push_back(own);
    }
    ++shared.ready;
    while (shared.ready.load() < 2)
        std::this_thread::yield();
    const int frames = std::max(1, shared.options.frames);
    long foreign = 0;
    for (int f = 0; f < frames; ++f) {
        target.Clear(0, 0, 0, 0);
        if (!instance.ProcessOpenGL(target, inputs))
            Report(shared, who + "ProcessOpenGL was refused");
        foreign += ReadDisplays(shared, id, own, shared.options.displayReads / frames);
    }
    if (foreign)
        Report(shared, who + std::to_string(foreign) + " of " + std::to_string(shared.options.displayReads) +
                           " display texts read were not its instance's \"" + own + "\"");
}

void Thread(Shared& shared, int which) {
    const std::string who = "thread " + std::to_string(which) + ": ";
    std::string error;
    std::unique_ptr<GlContext> context = shared.options.makeContext(ContextProfile::Core, &error);
    if (!context) {
        Report(shared, who + error);
        ++shared.ready;
        return;
    }
    EnableGlDebug();
    Framebuffer target;
    CheckedInstance instance(shared.plugin);
    const FFUInt32 w = static_cast<FFUInt32>(shared.options.width);
    const FFUInt32 h = static_cast<FFUInt32>(shared.options.height);
    if (!target.Create(shared.options.width, shared.options.height, PixelFormat::RGBA8, &error)) {
        Report(shared, who + error);
        ++shared.ready;
    } else if (!instance.InstantiateGL({0, 0, w, h})) {
        Report(shared, who + "InstantiateGL was refused");
        ++shared.ready;
    } else {
        // Effects get the test card, each thread its own in its own context.
        std::vector<FFGLTextureStruct> inputs;
        GLuint card = 0;
        if (shared.effect) {
            card = MakeTestCard(shared.options.width, shared.options.height);
            inputs = {{w, h, w, h, card}};
        }
        Draw(shared, which, target, instance, inputs);
        if (card)
            glDeleteTextures(1, &card);
        if (!instance.DeinstantiateGL())
            Report(shared, who + "DeinstantiateGL was refused");
    }
    for (const std::string& p : instance.TakeProblems())
        Report(shared, who + p);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
}

} // namespace

void RunTwoThreads(const Plugin& plugin, const RunOptions& options, HabitRun& out) {
    if (!options.makeContext) {
        out.notApplicable = "this host makes no second context";
        return;
    }
    Shared shared(plugin, options, DisplayedParameter(plugin));
    const std::optional<PluginInfo> info = plugin.GetInfo();
    shared.effect = info && info->type == FF_EFFECT;
    std::thread first(Thread, std::ref(shared), 0);
    std::thread second(Thread, std::ref(shared), 1);
    first.join();
    second.join();
    out.problems = shared.problems;
    if (shared.texts.size() == 2 && shared.texts[0] == shared.texts[1])
        out.problems.push_back("both instances show \"" + shared.texts[0] +
                               "\" for different values: the display texts could not be told apart");
    if (options.context)
        options.context->MakeCurrent();
}

} // namespace host
