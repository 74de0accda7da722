// Problems are warnings by default: a render is still worth having when a
// plug-in leaves, say, blending on; --strict turns them into failures for CI.
#include "tools/common/RenderSession.h"

#include "host/GlDebug.h"
#include "tools/common/Command.h"
#include "tools/common/Printable.h"

#include <cstdio>

namespace tools::common {

int Fail(int exitCode, const std::string& message) {
    common::Complain(message);
    return exitCode;
}

std::unique_ptr<RenderSession> RenderSession::Open(const std::string& path, int* exitCode) {
    std::unique_ptr<RenderSession> session(new RenderSession);
    session->path = path;
    session->loaded = common::LoadPlugin(path, exitCode);
    if (!session->loaded.plugin)
        return nullptr;
    std::string error;
    std::optional<host::PluginDescription> d = host::Describe(*session->loaded.plugin, &error);
    if (!d) {
        common::Complain(path + ": " + error);
        *exitCode = common::ExitPluginFailed;
        return nullptr;
    }
    session->description = std::move(*d);
    session->initialised = true;
    *exitCode = common::ExitOk;
    return session;
}

bool RenderSession::StartGL(int width, int height, std::string* error) {
    context = host::HeadlessContext::Create(error);
    if (!context)
        return false;
    host::EnableGlDebug();
    if (!target.Create(width, height, host::PixelFormat::RGBA8, error)) {
        *error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                 " host framebuffer: " + *error;
        return false;
    }
    host::TakeGlErrors();
    return true;
}

bool RenderSession::Instantiate(std::string* error) {
    instance = std::make_unique<host::CheckedInstance>(*loaded.plugin);
    const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(target.Width()),
                                      static_cast<FFUInt32>(target.Height())};
    target.Bind();
    if (!instance->InstantiateGL(viewport)) {
        *error = "the plug-in refused to instantiate at " + std::to_string(target.Width()) + " x " +
                 std::to_string(target.Height());
        instance.reset();
        return false;
    }
    return true;
}

bool RenderSession::Apply(const std::vector<common::ParamValue>& values, std::string* error) {
    for (const common::ParamValue& v : values) {
        const bool ok = v.isText ? loaded.plugin->SetParameterText(instance->Id(), v.index, v.text.c_str())
                                 : loaded.plugin->SetParameter(instance->Id(), v.index, v.value);
        if (!ok) {
            *error = "the plug-in refused the value of " + v.name;
            return false;
        }
    }
    return true;
}

bool RenderSession::Frame(double seconds, std::string* error) {
    target.Clear(0, 0, 0, 0);
    if (description.caps.setTime == 1)
        loaded.plugin->SetTime(instance->Id(), seconds);
    if (!instance->ProcessOpenGL(target)) {
        *error = "the plug-in failed to draw a frame";
        return false;
    }
    return true;
}

bool RenderSession::Deinstantiate() {
    if (!instance)
        return true;
    const bool ok = instance->DeinstantiateGL();
    // The last checks belong to this instance; collected before it goes.
    for (std::string& p : instance->TakeProblems())
        pending.push_back(std::move(p));
    instance.reset();
    return ok;
}

void RenderSession::Close() {
    if (context) {
        Deinstantiate();
        target.Release();
        host::TakeGlErrors();
    }
    if (initialised && loaded.plugin)
        loaded.plugin->Deinitialise();
    initialised = false;
    context.reset();
}

bool RenderSession::ReportProblems(bool strict) {
    std::vector<std::string> problems;
    problems.swap(pending);
    if (instance)
        for (std::string& p : instance->TakeProblems())
            problems.push_back(std::move(p));
    for (const std::string& p : problems) {
        ++problemCount;
        if (seen[p]++ == 0)
            std::fprintf(stderr, "ffgl-host: %s: %s\n", strict ? "error" : "warning",
                         common::Printable(p).c_str());
    }
    return !(strict && !problems.empty());
}

std::string RenderSession::RepeatSummary() const {
    int repeats = 0;
    for (const auto& [message, count] : seen)
        repeats += count > 1 ? count - 1 : 0;
    return repeats > 0 ? std::to_string(repeats) + " repeated warning(s) not shown again" : std::string();
}

} // namespace tools::common
