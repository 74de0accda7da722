// zel-bench-passes: each pass of the frame driver timed on its own, through the
// engine's static libraries, with a clock of the bench's own. Runs the passes
// in the driver's order with a glFinish between them, so each pass pays for
// its own deferred work; whole frames through ProcessFrame are timed beside
// them. Makes its own headless context; frees every GL object it made.
#include "bench/Allocations.h"
#include "bench/BenchClock.h"
#include "engine/FramePasses.h"
#include "engine/LookPresets.h"
#include "ffgl/FFGLScopedBindings.h"
#include "host/Framebuffer.h"
#include "host/GlCallCounter.h"
#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "shaders/CreditGlyphs.h"
#include "tools/BenchReference.h"
#include "tools/BenchReport.h"
#include "tools/BenchTimer.h"

#include <CLI/CLI.hpp>
#include <GL/glew.h>

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

constexpr std::int64_t StepIntervalNs = 16666667;

struct Options {
    std::string json;
    std::string only;
    bool quick = false;
    bool full = false;
    int runs = 0;
    int frames = 0;
    int warmup = 0;
};

struct Config {
    std::string label;
    std::string group;
    int look = 0;
    int width = 0;
    int height = 0;
    float amount = 0.5f;
};

// The plug-in's parameter defaults, in its index order.
void DefaultParameters(float (&p)[12]) {
    const float defaults[12] = {0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 12; ++i)
        p[i] = defaults[i];
}

std::string Label(int look, int w, int h, float amount, bool showAmount) {
    std::string label =
        std::string(engine::LookPresets[look].name) + " " + std::to_string(w) + "x" + std::to_string(h);
    if (showAmount) {
        char text[32];
        std::snprintf(text, sizeof text, " A%g", static_cast<double>(amount));
        label += text;
    }
    return label;
}

std::vector<Config> MakeConfigs(const Options& o) {
    std::vector<std::pair<int, int>> sizes = {{1280, 720}, {1920, 1080}, {3840, 2160}};
    if (o.full)
        sizes.push_back({7680, 4320});
    int looks = engine::LookCount;
    std::pair<int, int> wide = {8400, 1000};
    std::pair<int, int> growth = {1920, 1080};
    std::vector<float> amounts = {0.25f, 0.75f, 1.0f};
    if (o.quick) {
        sizes = {{160, 90}, {320, 180}};
        looks = 1;
        wide = {840, 100};
        growth = {160, 90};
        amounts = {1.0f};
    }
    const int blizzard = 2;
    std::vector<Config> configs;
    for (int look = 0; look < looks; ++look)
        for (auto [w, h] : sizes)
            configs.push_back({Label(look, w, h, 0.5f, false), "looks", look, w, h, 0.5f});
    configs.push_back({Label(blizzard, wide.first, wide.second, 1.0f, true), "max", blizzard, wide.first,
                       wide.second, 1.0f});
    for (float a : amounts)
        configs.push_back({Label(blizzard, growth.first, growth.second, a, true), "growth", blizzard,
                           growth.first, growth.second, a});
    return configs;
}

struct Samples {
    std::vector<tools::FrameCost> costs;
    std::uint64_t calls = 0;
    std::map<std::string, std::uint64_t> byName;
};

tools::CostSpread Summarise(const std::vector<tools::FrameCost>& costs) {
    std::vector<double> frame, call, gpu, cpu;
    for (const tools::FrameCost& c : costs) {
        frame.push_back(c.frameMs);
        call.push_back(c.callMs);
        gpu.push_back(c.gpuMs);
        cpu.push_back(c.cpuMs);
    }
    return {tools::Summarise(frame), tools::Summarise(call), tools::Summarise(gpu), tools::Summarise(cpu)};
}

struct Bench {
    Options options;
    tools::FrameTimer timer;
    unsigned int samplesQuery = 0;
    tools::BenchResult result;
    std::vector<std::string> allocationNotes;
};

void MeasureReference(Bench& b, int w, int h) {
    if (tools::FindReference(b.result, w, h))
        return;
    host::Framebuffer target;
    tools::ReferencePasses passes;
    std::string error;
    if (!target.Create(w, h, host::PixelFormat::RGBA8, &error) || !passes.Create(w, h, &error)) {
        b.result.warnings.push_back(error);
        passes.Release();
        target.Release();
        return;
    }
    std::vector<tools::FrameCost> empty, copy, thirteen;
    for (int i = -b.options.warmup; i < b.options.runs * b.options.frames; ++i) {
        const tools::FrameCost e = b.timer.Measure([&] { passes.Empty(target); });
        const tools::FrameCost c = b.timer.Measure([&] { passes.Copy(target); });
        const tools::FrameCost t = b.timer.Measure([&] { passes.Thirteen(target); });
        if (i < 0)
            continue;
        empty.push_back(e);
        copy.push_back(c);
        thirteen.push_back(t);
    }
    passes.Release();
    target.Release();
    tools::ReferenceResult ref;
    ref.width = w;
    ref.height = h;
    ref.empty = Summarise(empty);
    ref.copy = Summarise(copy);
    ref.thirteen = Summarise(thirteen);
    b.result.references.push_back(ref);
}

// Times one pass and counts its GL calls.
void Time(Bench& b, Samples& into, const std::function<void()>& pass) {
    host::TakeGlCalls();
    into.costs.push_back(b.timer.Measure([&] {
        host::SetGlCounting(true);
        pass();
        host::SetGlCounting(false);
    }));
    const host::GlCalls calls = host::TakeGlCalls();
    into.calls = calls.total;
    into.byName = calls.byName;
}

void RunConfig(Bench& b, const Config& c) {
    std::fprintf(stderr, "passes: %s\n", c.label.c_str());
    MeasureReference(b, c.width, c.height);

    host::Framebuffer target;
    std::string error;
    if (!target.Create(c.width, c.height, host::PixelFormat::RGBA8, &error)) {
        b.result.warnings.push_back(c.label + ": " + error);
        return;
    }
    engine::GpuResources gpu;
    if (engine::InitGL(gpu) != FF_SUCCESS) {
        b.result.warnings.push_back(c.label + ": InitGL failed");
        engine::DeInitGL(gpu);
        target.Release();
        return;
    }
    engine::FrameTiming timing;
    float params[12];
    DefaultParameters(params);
    params[engine::ParamLook] = static_cast<float>(c.look);
    params[engine::ParamAmount] = c.amount;
    std::int32_t credit[28];
    shaders::PackCreditWords(shaders::CreditText, credit);
    const engine::Viewport viewport{0, 0, static_cast<std::uint32_t>(c.width),
                                    static_cast<std::uint32_t>(c.height)};
    const engine::FrameInputs in{params, credit, viewport, target.Name()};
    std::int64_t now = 0;

    // Allocations are counted inside ProcessFrame only, not in the bench.
    auto frame = [&] {
        bench::CountAllocations(true);
        engine::ProcessFrame(gpu, timing, in);
        bench::CountAllocations(false);
    };
    bench::SetClockNs(now);
    target.Bind();
    frame();
    bench::TakeAllocations();
    for (int i = 0; i < b.options.warmup; ++i) {
        bench::SetClockNs(now += StepIntervalNs);
        target.Bind();
        frame();
        target.Bind();
        frame();
    }
    bench::TakeAllocations();

    std::map<std::string, Samples> passes;
    std::uint64_t allocations = 0;
    for (int r = 0; r < b.options.runs; ++r) {
        for (int f = 0; f < b.options.frames; ++f) {
            // Whole frames first: one composite-only (the clock holds), one step.
            target.Bind();
            Time(b, passes["frame: composite-only"], frame);
            bench::SetClockNs(now += StepIntervalNs);
            target.Bind();
            Time(b, passes["frame: step"], frame);
            allocations += bench::TakeAllocations();

            // The same step pass by pass, in ProcessFrame's order.
            bench::SetClockNs(now += StepIntervalNs);
            target.Bind();
            const engine::FrameSettings s = engine::ComputeFrameSettings(params, viewport);
            engine::AdvanceClock(timing, bench::ClockNs());
            engine::FitAccumulationTarget(gpu, timing, s);
            if (!engine::StepDue(timing)) {
                b.result.warnings.push_back(c.label + ": the driven clock did not make a step due");
                continue;
            }
            const engine::StepValues step = engine::TakeStep(timing, s);
            if (s.particleCount > 0)
                Time(b, passes["simulation"], [&] { engine::RunSimulation(gpu, s, step); });
            ffglex::ScopedFBOBinding binding(gpu.accTarget.GetGLID(), ffglex::RB_REVERT);
            Time(b, passes["clear"], [&] { engine::ClearSpriteTarget(s); });
            if (s.particleCount > 0)
                Time(b, passes["sprites"], [&] { engine::RunSprites(gpu, s, engine::SpriteTime(timing)); });
            Time(b, passes["mips"], [&] { engine::RebuildMips(gpu); });
            binding.EndScope();
            Time(b, passes["composite"], [&] { engine::RunComposite(gpu, in, s); });
        }
    }

    // Blended sprite fragments, for the bytes the sprite pass moves.
    const engine::FrameSettings s = engine::ComputeFrameSettings(params, viewport);
    std::optional<std::uint64_t> fragments;
    if (s.particleCount > 0) {
        bench::SetClockNs(now += StepIntervalNs);
        engine::AdvanceClock(timing, bench::ClockNs());
        const engine::StepValues step = engine::TakeStep(timing, s);
        engine::RunSimulation(gpu, s, step);
        ffglex::ScopedFBOBinding binding(gpu.accTarget.GetGLID(), ffglex::RB_REVERT);
        engine::ClearSpriteTarget(s);
        glBeginQuery(GL_SAMPLES_PASSED, b.samplesQuery);
        engine::RunSprites(gpu, s, engine::SpriteTime(timing));
        glEndQuery(GL_SAMPLES_PASSED);
        engine::RebuildMips(gpu);
        binding.EndScope();
        GLuint64 n = 0;
        glGetQueryObjectui64v(b.samplesQuery, GL_QUERY_RESULT, &n);
        fragments = n;
    }
    engine::DeInitGL(gpu);
    target.Release();

    const std::vector<tools::PassBytes> bytes =
        tools::EstimateBytes(c.width, c.height, static_cast<std::uint64_t>(s.particleCount), fragments, 4);
    const char* order[] = {"simulation", "clear", "sprites", "mips", "composite", "frame: composite-only",
                           "frame: step"};
    for (const char* name : order) {
        auto it = passes.find(name);
        if (it == passes.end())
            continue;
        tools::PassResult p;
        p.config = c.label;
        p.group = c.group;
        p.width = c.width;
        p.height = c.height;
        p.flakes = static_cast<std::uint64_t>(s.particleCount);
        p.pass = name;
        p.cost = Summarise(it->second.costs);
        p.glCalls = it->second.calls;
        p.callsByName = it->second.byName;
        for (const tools::PassBytes& pb : bytes)
            if (pb.pass == name) {
                p.bytesRead = pb.read;
                p.bytesWritten = pb.written;
            }
        b.result.passes.push_back(p);
    }
    const double frames = 2.0 * b.options.runs * b.options.frames;
    char note[160];
    std::snprintf(note, sizeof note, "%s: %.2f heap allocations per frame inside ProcessFrame",
                  c.label.c_str(), static_cast<double>(allocations) / frames);
    b.allocationNotes.push_back(note);
}

// Per-pass growth with the flake count at the growth viewport.
void FitPasses(tools::BenchResult& r) {
    for (const char* pass : {"simulation", "sprites", "frame: step"}) {
        tools::GrowthFit fit{std::string(pass) + " vs flakes", "flakes", {}, {}, {}};
        std::string at;
        for (const tools::PassResult& p : r.passes) {
            if (p.group != "growth" && !(p.group == "looks" && p.config.rfind("Blizzard", 0) == 0))
                continue;
            if (p.pass != pass)
                continue;
            // Only the growth viewport: the group's size.
            bool growthSize = false;
            for (const tools::PassResult& g : r.passes)
                growthSize =
                    growthSize || (g.group == "growth" && g.width == p.width && g.height == p.height);
            if (!growthSize)
                continue;
            at = std::to_string(p.width) + "x" + std::to_string(p.height);
            fit.xs.push_back(static_cast<double>(p.flakes));
            fit.ms.push_back(p.cost.frame.median);
        }
        fit.name += " (Blizzard " + at + ")";
        fit.line = tools::FitLine(fit.xs, fit.ms);
        r.growth.push_back(fit);
    }
    tools::GrowthFit composite{"composite pass vs pixels (Gentle Dora)", "pixels", {}, {}, {}};
    for (const tools::PassResult& p : r.passes)
        if (p.pass == "composite" && p.group == "looks" &&
            p.config.rfind(engine::LookPresets[0].name, 0) == 0) {
            composite.xs.push_back(static_cast<double>(p.width) * p.height);
            composite.ms.push_back(p.cost.frame.median);
        }
    composite.line = tools::FitLine(composite.xs, composite.ms);
    r.growth.push_back(composite);
}

int CoresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return CPU_COUNT(&set);
}

int Run(Options o) {
    if (o.runs <= 0)
        o.runs = o.quick ? 1 : 3;
    if (o.frames <= 0)
        o.frames = o.quick ? 2 : 5;
    if (o.warmup <= 0)
        o.warmup = o.quick ? 1 : 2;
    std::string error;
    std::unique_ptr<host::HeadlessContext> context = host::HeadlessContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "zel-bench-passes: %s\n", error.c_str());
        return 1;
    }
    host::EnableGlDebug();
    host::InstallGlCallCounter();

    Bench b;
    b.options = o;
    b.result.plugin = "engine passes (static libraries)";
    b.result.mode = o.quick ? "quick" : o.full ? "full" : "default";
    b.result.cores = CoresAvailable();
    const char* lp = std::getenv("LP_NUM_THREADS");
    b.result.lpThreads = lp ? lp : "default";
    b.result.runs = o.runs;
    b.result.frames = o.frames;
    b.result.warmup = o.warmup;
    b.result.offlineClock = true;
    b.result.coreCallsCounted = true;
    if (const GLubyte* renderer = glGetString(GL_RENDERER))
        b.result.renderer = reinterpret_cast<const char*>(renderer);
    if (!b.timer.Create()) {
        std::fprintf(stderr, "zel-bench-passes: no GL query object\n");
        return 1;
    }
    glGenQueries(1, &b.samplesQuery);
    for (const Config& c : MakeConfigs(o))
        if (o.only.empty() || c.label.find(o.only) != std::string::npos)
            RunConfig(b, c);
    glDeleteQueries(1, &b.samplesQuery);
    b.timer.Release();
    for (const std::string& e : host::TakeGlErrors())
        b.result.warnings.push_back("GL error: " + e);
    context.reset();
    FitPasses(b.result);
    for (const std::string& n : b.allocationNotes)
        b.result.notes.push_back(n);

    tools::PrintTable(b.result);
    if (!o.json.empty()) {
        std::ofstream out(o.json);
        out << tools::ToJson(b.result).dump(2) << "\n";
        if (!out) {
            std::fprintf(stderr, "zel-bench-passes: cannot write %s\n", o.json.c_str());
            return 1;
        }
    }
    return b.result.warnings.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"zel-bench-passes: the frame driver's passes of ZelSnow FREE, each timed on its own"};
    app.add_option("--json", o.json, "Also write every figure as JSON to FILE");
    app.add_flag("--quick", o.quick, "A smoke run of a few seconds: small sizes, one look");
    app.add_flag("--full", o.full, "Add 7680x4320 for every look");
    app.add_option("--runs", o.runs, "Runs per configuration (default 3, quick 1)");
    app.add_option("--frames", o.frames, "Frames per run (default 5, quick 2)");
    app.add_option("--warmup", o.warmup, "Unmeasured step frames first (default 2, quick 1)");
    app.add_option("--only", o.only, "Only the configurations whose label contains TEXT");
    app.get_option("--quick")->excludes(app.get_option("--full"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    try {
        return Run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel-bench-passes: %s\n", e.what());
        return 1;
    }
}
