// Start-up rows are wall time until glFinish, so work a driver defers (shader
// code generation at the first draw) lands in the step that caused it. The
// cadence run draws on a small target: only whether a frame steps matters,
// read from the points it drew.
#include "tools/bench/Startup.h"

#include "bench/kit/GlCallCounter.h"
#include "bench/kit/Stats.h"
#include "bench/kit/Timer.h"
#include "host/Framebuffer.h"
#include "host/GlProgram.h"
#include "tools/common/OfflineClock.h"

#include <GL/glew.h>

#include <cstdio>
#include <functional>
#include <random>

namespace tools::bench {

namespace kit = ::bench::kit;

namespace {

double FinishedMs(const std::function<void()>& call) {
    const long long t0 = kit::HostClockNs();
    call();
    glFinish();
    return static_cast<double>(kit::HostClockNs() - t0) / 1.0e6;
}

constexpr char TrivialVertex[] = "#version 410 core\n"
                                 "layout(location = 0) in vec4 p;\n"
                                 "void main() { gl_Position = p; }\n";
constexpr char TrivialFragment[] = "#version 410 core\n"
                                   "out vec4 c;\n"
                                   "void main() { c = vec4(1.0); }\n";

struct StartupSamples {
    std::vector<double> instantiate, first, step, resize, deinstantiate, program, draw;
};

// A trivial program built, then drawn once: drivers that generate code at
// the first draw (llvmpipe does) pay for it there.
void TrivialProgram(StartupSamples& out) {
    std::string log;
    GLuint program = 0;
    out.program.push_back(
        FinishedMs([&] { program = host::LinkProgram(TrivialVertex, TrivialFragment, &log); }));
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    out.draw.push_back(FinishedMs([&] {
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_POINTS, 0, 1);
        glBindVertexArray(0);
        glUseProgram(0);
    }));
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

// One instance's life at w x h, each step timed; false when the plug-in refused.
bool OneInstance(const host::Plugin& plugin, std::int64_t& virtualNs, const host::Framebuffer& target,
                 StartupSamples& out) {
    const auto w = static_cast<FFUInt32>(target.Width()), h = static_cast<FFUInt32>(target.Height());
    target.Bind();
    FFInstanceID id = nullptr;
    out.instantiate.push_back(FinishedMs([&] { id = plugin.InstantiateGL({0, 0, w, h}); }));
    if (!id)
        return false;
    auto frame = [&] {
        virtualNs += kit::StepIntervalNs;
        common::SetOfflineTime(virtualNs);
        target.Bind();
        plugin.ProcessOpenGL(id, target.Name());
    };
    out.first.push_back(FinishedMs(frame));
    out.step.push_back(FinishedMs(frame));
    // The call only stores the viewport: the next frame remakes the target.
    out.resize.push_back(FinishedMs([&] {
        plugin.Resize(id, {0, 0, w * 3 / 4, h * 3 / 4});
        frame();
    }));
    out.deinstantiate.push_back(FinishedMs([&] { plugin.DeinstantiateGL(id); }));
    target.Bind();
    TrivialProgram(out);
    return true;
}

} // namespace

void MeasureStartup(const host::Plugin& plugin, std::int64_t& virtualNs, bool quick,
                    kit::BenchResult& result) {
    const int w = quick ? 640 : 1920, h = quick ? 360 : 1080, instances = quick ? 3 : 10;
    std::fprintf(stderr, "bench: start-up at %dx%d\n", w, h);
    host::Framebuffer target;
    std::string error;
    if (!target.Create(w, h, host::PixelFormat::RGBA8, &error)) {
        result.warnings.push_back("start-up: " + error);
        return;
    }
    StartupSamples s;
    for (int i = 0; i < instances; ++i)
        if (!OneInstance(plugin, virtualNs, target, s)) {
            result.warnings.push_back("start-up: the plug-in refused InstantiateGL");
            break;
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
    if (s.deinstantiate.empty())
        return;
    result.startupWidth = w;
    result.startupHeight = h;
    result.startup = {{"InstantiateGL", kit::Summarise(s.instantiate)},
                      {"first frame (makes the target, steps)", kit::Summarise(s.first)},
                      {"second frame (a step)", kit::Summarise(s.step)},
                      {"Resize to 3/4 and the frame after it", kit::Summarise(s.resize)},
                      {"DeinstantiateGL", kit::Summarise(s.deinstantiate)},
                      {"a trivial program: compile and link", kit::Summarise(s.program)},
                      {"a trivial program: its first draw (one point)", kit::Summarise(s.draw)}};
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    char note[160];
    std::snprintf(note, sizeof note, "start-up: the context offers %d program binary format%s", formats,
                  formats == 1 ? "" : "s");
    result.notes.push_back(note);
}

void MeasureCadence(const host::Plugin& plugin, std::int64_t& virtualNs, bool quick,
                    kit::BenchResult& result) {
    const int frames = quick ? 600 : 3600;
    host::Framebuffer target;
    std::string error;
    if (!target.Create(64, 36, host::PixelFormat::RGBA8, &error)) {
        result.warnings.push_back("cadence: " + error);
        return;
    }
    for (const double jitterMs : {0.0, 0.5, 1.0, 2.0}) {
        std::fprintf(stderr, "bench: cadence, jitter +-%.1f ms\n", jitterMs);
        target.Bind();
        const FFInstanceID id = plugin.InstantiateGL({0, 0, 64, 36});
        if (!id) {
            result.warnings.push_back("cadence: the plug-in refused InstantiateGL");
            break;
        }
        // Fixed seeds: the same intervals on every run.
        std::mt19937 random(static_cast<unsigned>(jitterMs * 1000) + 1);
        std::uniform_real_distribution<double> jitter(-jitterMs * 1.0e6, jitterMs * 1.0e6);
        const std::int64_t start = virtualNs;
        kit::CadenceRow row;
        row.jitterMs = jitterMs;
        // Frame 0 always steps (a new instance); the count starts after it.
        for (int i = 0; i <= frames; ++i) {
            virtualNs = start + i * kit::StepIntervalNs + static_cast<std::int64_t>(jitter(random));
            common::SetOfflineTime(virtualNs);
            target.Bind();
            kit::TakeGlCalls();
            kit::SetGlCounting(true);
            plugin.ProcessOpenGL(id, target.Name());
            kit::SetGlCounting(false);
            const bool stepped = kit::TakeGlCalls().points > 0;
            if (i > 0) {
                ++row.frames;
                row.repeats += stepped ? 0 : 1;
            }
        }
        virtualNs = start + (frames + 1) * kit::StepIntervalNs;
        plugin.DeinstantiateGL(id);
        // Steps are told by the points they draw; a plug-in that draws none
        // at exactly 60 Hz cannot be read this way.
        if (jitterMs == 0.0 && row.repeats == row.frames) {
            result.notes.push_back("cadence: the plug-in draws no points, so its steps cannot be told apart");
            break;
        }
        result.cadence.push_back(row);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
}

} // namespace tools::bench
