// The frame loop follows a live host: poll input, let the panel send parameter
// changes, resize or re-instantiate as asked, render every instance into its
// own host framebuffer, composite them into the window and swap with vsync.
#include "tools/view/ViewApp.h"

#include "host/Description.h"
#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "host/LoadGLEntryPoints.h"
#include "host/Png.h"
#include "tools/common/Command.h"
#include "tools/common/Load.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/PngFile.h"
#include "tools/common/Printable.h"
#include "tools/view/ViewInstance.h"
#include "tools/view/ViewPanel.h"
#include "tools/view/Widgets.h"

#include <GL/glew.h>
// GLEW first: GLFW must not pull in the system GL header before it.
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tools::view {

namespace {

// Enough to see what goes wrong without flooding the terminal at 60 fps.
constexpr int MaxReportedProblems = 40;

void OnGlfwError(int code, const char* text) {
    std::fprintf(stderr, "ffgl-host: view: GLFW error %d: %s\n", code, text ? text : "");
}

// A path that cannot be looked at (a symbolic-link loop) is there for all a
// user can tell, and not missing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec;
}

void OnKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_PRESS)
        return;
    // Typing into a text field is not a shortcut.
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard)
        return;
    auto* state = static_cast<ViewState*>(glfwGetWindowUserPointer(window));
    if (!state)
        return;
    // GLFW's letter and space codes are their ASCII characters.
    if (key == GLFW_KEY_ESCAPE)
        PressKey(*state, 'Q');
    else if (key == GLFW_KEY_SPACE || (key >= GLFW_KEY_A && key <= GLFW_KEY_Z))
        PressKey(*state, static_cast<char>(key));
}

class Viewer {
  public:
    Viewer(const ViewOptions& o, const host::Plugin& p, const host::PluginDescription& d,
           std::vector<common::ParamValue> values)
        : options(o), plugin(p), description(d), initialValues(std::move(values)),
          panel(d, MapWidgets(d.parameters)) {}

    int Run(const Picture* picture);

  private:
    // Opens the window and the first instances; an exit code on failure.
    int Start(const Picture* picture);
    // One pass of the window loop; false when the loop ends.
    bool Frame(int& exitCode);
    void AdvanceTime();
    bool FinishScript(common::Size size);
    void MeasureFrame();
    void PlayScript();
    bool Open(const Picture* picture);
    void Close();
    bool AddInstance(common::Size size, const std::vector<common::ParamValue>& values);
    void SyncInstances(const std::vector<common::Rect>& rects);
    void Reinstantiate(const std::vector<common::Rect>& rects);
    void RenderInstances();
    void Composite(common::Size window, const std::vector<common::Rect>& rects);
    bool Screenshot(const std::string& path, common::Size window);
    void WaitForSize(common::Size size);
    void Problem(const std::string& text);
    void CollectProblems();
    bool Scripted() const { return options.frames > 0; }

    const ViewOptions& options;
    const host::Plugin& plugin;
    const host::PluginDescription& description;
    std::vector<common::ParamValue> initialValues;
    ViewPanel panel;
    ViewState state;
    ViewCompositor compositor;
    std::vector<std::unique_ptr<ViewInstance>> instances;
    GLFWwindow* window = nullptr;
    bool imguiReady = false;
    int problems = 0;
    bool sendTime = false;
    // A scripted run reached its last frame (and wrote its screenshot, if asked).
    bool scriptFinished = false;
    double hostTime = 0;
    double lastClock = 0;
    double lastFrame = 0;
};

void Viewer::Problem(const std::string& text) {
    ++problems;
    if (problems <= MaxReportedProblems)
        std::fprintf(stderr, "ffgl-host: view: %s\n", common::Printable(text).c_str());
    else if (problems == MaxReportedProblems + 1)
        std::fprintf(stderr, "ffgl-host: view: further problems not shown\n");
}

void Viewer::CollectProblems() {
    for (size_t i = 0; i < instances.size(); ++i)
        for (const std::string& p : instances[i]->TakeProblems())
            Problem("instance " + std::to_string(i + 1) + ": " + p);
    for (const std::string& e : host::TakeGlErrors())
        Problem("viewer GL error: " + e);
}

bool Viewer::Open(const Picture* picture) {
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        common::Complain("view: cannot open a window (no display? set DISPLAY or run under xvfb-run)");
        return false;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    const std::string title = "ffgl-host view: " + common::Printable(description.info.name);
    window = glfwCreateWindow(options.windowSize.width, options.windowSize.height, title.c_str(), nullptr,
                              nullptr);
    if (!window) {
        common::Complain("view: cannot make a window with an OpenGL 4.1 core context");
        return false;
    }
    glfwMakeContextCurrent(window);
    std::string error;
    if (!host::LoadGLEntryPoints(&error)) {
        common::Complain("view: " + error);
        return false;
    }
    host::EnableGlDebug();
    // Paced by the display, like a live host.
    glfwSwapInterval(1);
    glfwSetWindowUserPointer(window, &state);
    // Before ImGui installs its callbacks, so that it chains to ours.
    glfwSetKeyCallback(window, OnKey);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // The viewer keeps no files of its own.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    imguiReady = true;

    if (!compositor.Create(picture, &error)) {
        common::Complain("view: " + error);
        return false;
    }
    CollectProblems();
    return true;
}

void Viewer::Close() {
    for (auto& instance : instances)
        instance->Destroy();
    CollectProblems();
    instances.clear();
    compositor.Release();
    if (imguiReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        imguiReady = false;
    }
    if (window)
        glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

bool Viewer::AddInstance(common::Size size, const std::vector<common::ParamValue>& values) {
    auto instance = std::make_unique<ViewInstance>(plugin);
    std::string error;
    if (!instance->Create(size, options.format, &error)) {
        for (const std::string& p : instance->TakeProblems())
            Problem(p);
        Problem(error);
        return false;
    }
    plugin.SetHostInfo(instance->Id(), "ffgl-host view", "1.0");
    instance->Apply(values);
    if (Scripted())
        std::printf("instance %zu: %d x %d\n", instances.size() + 1, size.width, size.height);
    instances.push_back(std::move(instance));
    return true;
}

void Viewer::SyncInstances(const std::vector<common::Rect>& rects) {
    const size_t wanted = rects.size();
    while (instances.size() < wanted) {
        // A twin starts where the first instance is now.
        const auto values =
            instances.empty() ? initialValues : instances.front()->Capture(description.parameters);
        const common::Rect& r = rects[instances.size()];
        if (!AddInstance(common::Size{r.width, r.height}, values)) {
            state.twin = false;
            state.status = "the second instance could not be made";
            return;
        }
    }
    while (instances.size() > wanted) {
        instances.back()->Destroy();
        CollectProblems();
        instances.pop_back();
    }
    for (size_t i = 0; i < instances.size(); ++i) {
        const common::Size size{rects[i].width, rects[i].height};
        if (size == instances[i]->GetSize())
            continue;
        std::string error;
        const bool ok = instances[i]->Resize(size, &error);
        if (Scripted() || !ok)
            std::printf("resize instance %zu to %d x %d: %s\n", i + 1, size.width, size.height,
                        ok ? "the plug-in answered success" : error.c_str());
        if (!ok) {
            // Hosts that never resize re-instantiate instead; do the same.
            const auto values = instances[i]->Capture(description.parameters);
            instances[i]->Destroy();
            std::string why;
            if (!instances[i]->Create(size, options.format, &why))
                Problem(why);
            instances[i]->Apply(values);
            state.status = error + "; re-instantiated instead";
        }
    }
}

void Viewer::Reinstantiate(const std::vector<common::Rect>& rects) {
    for (size_t i = 0; i < instances.size() && i < rects.size(); ++i) {
        const auto values = instances[i]->Capture(description.parameters);
        instances[i]->Destroy();
        std::string error;
        if (!instances[i]->Create(common::Size{rects[i].width, rects[i].height}, options.format, &error)) {
            Problem(error);
            continue;
        }
        plugin.SetHostInfo(instances[i]->Id(), "ffgl-host view", "1.0");
        instances[i]->Apply(values);
        if (Scripted())
            std::printf("re-instantiated instance %zu: %d x %d\n", i + 1, rects[i].width, rects[i].height);
    }
    state.status = "re-instantiated";
}

void Viewer::RenderInstances() {
    const double start = glfwGetTime();
    for (size_t i = 0; i < instances.size(); ++i) {
        if (!instances[i]->Live())
            continue;
        if (!instances[i]->Render(sendTime ? std::optional<double>(hostTime) : std::nullopt))
            Problem("instance " + std::to_string(i + 1) + ": the plug-in answered FF_FAIL to ProcessOpenGL");
    }
    // llvmpipe renders when asked to, so this wait is the plug-in's real cost.
    glFinish();
    state.pluginMilliseconds = (glfwGetTime() - start) * 1000.0;
}

void Viewer::Composite(common::Size size, const std::vector<common::Rect>& rects) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.width, size.height);
    glClearColor(0.08f, 0.08f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    for (size_t i = 0; i < instances.size() && i < rects.size(); ++i)
        if (instances[i]->Live())
            compositor.Draw(rects[i], instances[i]->Target().Texture(), state.background);
}

bool Viewer::Screenshot(const std::string& path, common::Size size) {
    host::Image image;
    image.width = size.width;
    image.height = size.height;
    image.channels = 4;
    image.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    FlipRows(image.pixels, size.width, size.height);
    // The window is opaque whatever alpha the panel's blending left behind.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    std::string error;
    // A screenshot asked for by name replaces the file of that name.
    if (!common::WritePngFile(path, image, true, false, &error)) {
        common::Complain("view: " + error);
        return false;
    }
    std::printf("screenshot %s: %d x %d\n", path.c_str(), size.width, size.height);
    return true;
}

void Viewer::WaitForSize(common::Size size) {
    glfwSetWindowSize(window, size.width, size.height);
    // The window system answers asynchronously; give it a moment.
    for (int i = 0; i < 200; ++i) {
        common::Size now;
        glfwGetFramebufferSize(window, &now.width, &now.height);
        if (now == size)
            return;
        glfwWaitEventsTimeout(0.01);
    }
    common::Size now;
    glfwGetFramebufferSize(window, &now.width, &now.height);
    Problem("the window did not take the size " + std::to_string(size.width) + " x " +
            std::to_string(size.height) + " (it is " + std::to_string(now.width) + " x " +
            std::to_string(now.height) + ")");
}

int Viewer::Start(const Picture* picture) {
    state.background = options.background;
    state.havePicture = picture != nullptr;
    state.twin = options.twin;
    state.showPanel = !options.hidePanel;
    state.offline = options.offline;
    state.offlineRate = options.rate.Value();
    sendTime = description.caps.setTime == 1;

    if (!Open(picture))
        return common::ExitFailure;
    if (Scripted()) {
        std::printf("plug-in %s [%s]: %zu controls\n", common::Printable(description.info.name).c_str(),
                    common::Printable(description.info.id).c_str(), panel.Widgets().size());
        for (const Widget& w : panel.Widgets())
            std::printf("control %s: %s\n", WidgetKindName(w.kind), common::Printable(w.label).c_str());
    }
    common::Size start;
    glfwGetFramebufferSize(window, &start.width, &start.height);
    SyncInstances(InstanceRects(start, state.twin ? 2 : 1));
    return instances.empty() ? common::ExitPluginFailed : common::ExitOk;
}

// Host time runs with the wall clock unless paused; a step request while
// paused advances it by one 60 Hz frame. Instances render only then. On the
// offline clock the n-th frame drawn is at n / rate, paused or not.
void Viewer::AdvanceTime() {
    const double now = glfwGetTime();
    const bool advance = !state.paused || state.stepRequested;
    if (options.offline) {
        if (advance) {
            const std::int64_t ns = common::FrameTimeNs(static_cast<std::int64_t>(state.drawn), options.rate);
            common::SetOfflineTime(common::OfflineStartNs + ns);
            state.clockSeconds = static_cast<double>(ns) / 1e9;
        }
        hostTime = state.clockSeconds;
    } else if (!state.paused) {
        hostTime += now - lastClock;
    } else if (state.stepRequested) {
        hostTime += 1.0 / 60.0;
    }
    lastClock = now;
    state.stepRequested = false;
    if (advance) {
        RenderInstances();
        ++state.drawn;
    }
}

// A scripted run's last frame: where the panel is, and the screenshot asked for.
bool Viewer::FinishScript(common::Size size) {
    const common::Rect r = panel.LastRect();
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    std::printf("panel: %d %d %d %d\n", static_cast<int>(r.x * scale), static_cast<int>(r.y * scale),
                static_cast<int>(r.width * scale), static_cast<int>(r.height * scale));
    std::printf("drawn: %lu of %lu frames\n", state.drawn, state.frame);
    if (options.offline)
        std::printf("plug-in time: %.3f s\n", state.clockSeconds);
    scriptFinished = true;
    return options.screenshot.empty() || Screenshot(options.screenshot, size);
}

void Viewer::MeasureFrame() {
    const double end = glfwGetTime();
    const double frameTime = end - lastFrame;
    lastFrame = end;
    state.frameMilliseconds = frameTime * 1000.0;
    // A short moving average keeps the number readable.
    const double fps = frameTime > 0 ? 1.0 / frameTime : 0;
    state.framesPerSecond = state.framesPerSecond == 0 ? fps : state.framesPerSecond * 0.9 + fps * 0.1;
    state.instanceSize = instances.front()->GetSize();
}

// The scripted resize and key presses due after this frame.
void Viewer::PlayScript() {
    if (options.resizeAtFrame && static_cast<int>(state.frame) == *options.resizeAtFrame)
        WaitForSize(options.resizeTo);
    for (const ScriptedKey& k : options.keys)
        if (static_cast<unsigned long>(k.frame) == state.frame)
            PressKey(state, k.key);
}

bool Viewer::Frame(int& exitCode) {
    glfwPollEvents();
    common::Size size;
    glfwGetFramebufferSize(window, &size.width, &size.height);
    if (size.width <= 0 || size.height <= 0) {
        // Minimised: nothing to draw into, and nothing to resize to.
        glfwWaitEventsTimeout(0.1);
        return true;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    const size_t editing = state.twin && instances.size() > 1 ? static_cast<size_t>(state.editing) : 0;
    panel.Draw(plugin, editing < instances.size() ? instances[editing]->Id() : nullptr, state);

    const std::vector<common::Rect> rects = InstanceRects(size, state.twin ? 2 : 1);
    SyncInstances(rects);
    if (instances.empty()) {
        ImGui::EndFrame();
        exitCode = common::ExitPluginFailed;
        return false;
    }
    if (state.reinstantiateRequested) {
        state.reinstantiateRequested = false;
        Reinstantiate(rects);
    }
    AdvanceTime();
    CollectProblems();

    Composite(size, rects);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    CollectProblems();

    ++state.frame;
    const bool last = Scripted() && static_cast<int>(state.frame) >= options.frames;
    if (state.screenshotRequested) {
        state.screenshotRequested = false;
        const std::string name = NextScreenshotName("ffgl-host-view", FileExists);
        state.status = Screenshot(name, size) ? "wrote " + name : "could not write " + name;
    }
    if (last && !FinishScript(size))
        exitCode = common::ExitFailure;
    glfwSwapBuffers(window);
    MeasureFrame();
    if (last)
        return false;
    PlayScript();
    return true;
}

int Viewer::Run(const Picture* picture) {
    int exitCode = Start(picture);
    if (exitCode == common::ExitOk) {
        lastFrame = glfwGetTime();
        lastClock = lastFrame;
        while (!glfwWindowShouldClose(window) && !state.quitRequested && Frame(exitCode)) {
        }
    }
    Close();
    // Closed (or quit) before the last frame: the screenshot asked for is missing.
    if (exitCode == common::ExitOk && Scripted() && !scriptFinished && !options.screenshot.empty()) {
        common::Complain("view: the window closed after frame " + std::to_string(state.frame) + " of " +
                         std::to_string(options.frames) + "; no screenshot written to " + options.screenshot);
        exitCode = common::ExitFailure;
    }
    if (problems > 0 && exitCode == common::ExitOk && Scripted())
        exitCode = common::ExitFailure;
    return exitCode;
}

} // namespace

int RunView(const ViewOptions& options) {
    int exitCode = common::ExitOk;
    common::Loaded loaded = common::LoadPlugin(options.path, &exitCode);
    if (!loaded.plugin)
        return exitCode;
    std::string error;
    auto description = host::Describe(*loaded.plugin, &error);
    if (!description) {
        common::Complain(error);
        return common::ExitPluginFailed;
    }
    for (const std::string& w : description->warnings)
        common::Complain("warning: " + w);
    if (description->info.type != FF_SOURCE || description->caps.minimumInputs > 0)
        common::Complain("warning: this plug-in wants " + std::to_string(description->caps.minimumInputs) +
                         " input(s); the viewer gives it none");

    std::vector<std::string> setWarnings;
    auto values = common::ResolveParams(*description, options.sets, &error, &setWarnings);
    for (const std::string& w : setWarnings)
        common::Complain("warning: " + w);
    if (!values) {
        common::Complain(error);
        loaded.plugin->Deinitialise();
        return common::ExitUsage;
    }
    std::optional<Picture> picture;
    if (!options.picture.empty()) {
        picture = LoadPicture(options.picture, &error);
        if (!picture) {
            common::Complain(error);
            loaded.plugin->Deinitialise();
            return FileExists(options.picture) ? common::ExitFailure : common::ExitNoFile;
        }
    }
    if (options.offline &&
        !common::StartOfflineClock(loaded.module->LoadedFile(), common::OfflineStartNs, &error)) {
        common::Complain("view: " + error);
        loaded.plugin->Deinitialise();
        return common::ExitFailure;
    }
    Viewer viewer(options, *loaded.plugin, *description, std::move(*values));
    exitCode = viewer.Run(picture ? &*picture : nullptr);
    loaded.plugin->Deinitialise();
    if (options.offline)
        common::StopOfflineClock();
    return exitCode;
}

} // namespace tools::view
