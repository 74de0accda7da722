// zel-bench-passes: each pass of the frame driver timed on its own, through the
// engine's static libraries, with a clock of the bench's own. Runs the passes
// in the driver's order with a glFinish between them, so each pass pays for
// its own deferred work; whole frames through ProcessFrame are timed beside
// them. Makes its own headless context; frees every GL object it made.
#include "bench/Allocations.h"
#include "bench/kit/GlCallCounter.h"
#include "bench/kit/Reference.h"
#include "bench/kit/Report.h"
#include "bench/kit/Timer.h"
#include "engine/DrivenClock.h"
#include "engine/FramePasses.h"
#include "engine/LookPresets.h"
#include "ffgl/FFGLScopedBindings.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "shaders/CreditGlyphs.h"

#include <CLI/CLI.hpp>
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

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
    std::vector<bench::kit::FrameCost> costs;
    std::uint64_t calls = 0;
    std::map<std::string, std::uint64_t> byName;
};

struct Bench {
    Options options;
    bench::kit::FrameTimer timer;
    unsigned int samplesQuery = 0;
    bench::kit::BenchResult result;
    std::vector<std::string> allocationNotes;
    std::vector<std::pair<std::pair<int, int>, bench::kit::ReferenceSamples>> references;
};

// Times one pass and counts its GL calls.
void Time(Bench& b, Samples& into, const std::function<void()>& pass) {
    bench::kit::TakeGlCalls();
    into.costs.push_back(b.timer.Measure([&] {
        bench::kit::SetGlCounting(true);
        pass();
        bench::kit::SetGlCounting(false);
    }));
    const bench::kit::GlCalls calls = bench::kit::TakeGlCalls();
    into.calls = calls.total;
    into.byName = calls.byName;
}

void RunConfig(Bench& b, const Config& c) {
    std::fprintf(stderr, "passes: %s\n", c.label.c_str());
    host::Framebuffer target;
    bench::kit::ReferencePasses references;
    std::string error;
    if (!target.Create(c.width, c.height, host::PixelFormat::RGBA8, &error) ||
        !references.Create(c.width, c.height, &error)) {
        b.result.warnings.push_back(c.label + ": " + error);
        references.Release();
        target.Release();
        return;
    }
    engine::GpuResources gpu;
    if (engine::InitGL(gpu) != FF_SUCCESS) {
        b.result.warnings.push_back(c.label + ": InitGL failed");
        engine::DeInitGL(gpu);
        references.Release();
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
    engine::SetDrivenClockNs(now);
    target.Bind();
    frame();
    bench::TakeAllocations();
    for (int i = 0; i < b.options.warmup; ++i) {
        engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
        target.Bind();
        frame();
        target.Bind();
        frame();
    }
    bench::TakeAllocations();
    bench::kit::ReferenceSamples unused;
    bench::kit::MeasureReferenceFrames(b.timer, references, target, unused);

    // Frames per run: as many as fit the budget, at least two, unless fixed.
    int frames = b.options.frames;
    if (frames <= 0) {
        engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
        target.Bind();
        const bench::kit::FrameCost probe = b.timer.Measure(frame);
        const double budgetMs = b.options.quick ? 100.0 : 1000.0;
        frames = std::clamp(static_cast<int>(budgetMs / std::max(3.0 * probe.frameMs, 1.0)), 2, 5);
    }
    bench::TakeAllocations();

    std::map<std::string, Samples> passes;
    std::uint64_t allocations = 0;
    int framesCounted = 0;
    bench::kit::ReferenceSamples own;
    for (int r = 0; r < b.options.runs; ++r) {
        bench::kit::MeasureReferenceFrames(b.timer, references, target, own);
        for (int f = 0; f < frames; ++f) {
            // Whole frames first: one composite-only (the clock holds), one step.
            target.Bind();
            Time(b, passes["frame: composite-only"], frame);
            engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
            target.Bind();
            Time(b, passes["frame: step"], frame);
            allocations += bench::TakeAllocations();
            framesCounted += 2;

            // The same step pass by pass, in ProcessFrame's order.
            engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
            target.Bind();
            const engine::FrameSettings s = engine::ComputeFrameSettings(params, viewport);
            engine::AdvanceClock(timing, engine::DrivenClockNs());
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
        engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
        engine::AdvanceClock(timing, engine::DrivenClockNs());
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
    references.Release();
    target.Release();
    const bench::kit::ReferenceResult ownResult = own.Result(c.width, c.height);
    bool pooled = false;
    for (auto& [size, samples] : b.references)
        if (size == std::pair{c.width, c.height}) {
            samples.Add(own);
            pooled = true;
        }
    if (!pooled)
        b.references.push_back({{c.width, c.height}, own});

    const std::vector<bench::kit::PassBytes> bytes = bench::kit::EstimateBytes(
        c.width, c.height, static_cast<std::uint64_t>(s.particleCount), fragments, 4);
    const char* order[] = {"simulation", "clear", "sprites", "mips", "composite", "frame: composite-only",
                           "frame: step"};
    for (const char* name : order) {
        auto it = passes.find(name);
        if (it == passes.end())
            continue;
        bench::kit::PassResult p;
        p.config = c.label;
        p.group = c.group;
        p.width = c.width;
        p.height = c.height;
        p.flakes = static_cast<std::uint64_t>(s.particleCount);
        p.pass = name;
        p.cost = bench::kit::SummariseCosts(it->second.costs);
        p.ratios = bench::kit::Ratios(p.cost.frame.median, ownResult);
        p.glCalls = it->second.calls;
        p.callsByName = it->second.byName;
        for (const bench::kit::PassBytes& pb : bytes)
            if (pb.pass == name) {
                p.bytesRead = pb.read;
                p.bytesWritten = pb.written;
            }
        b.result.passes.push_back(p);
    }
    char note[160];
    std::snprintf(note, sizeof note, "%s: %.2f heap allocations per frame inside ProcessFrame",
                  c.label.c_str(), static_cast<double>(allocations) / std::max(framesCounted, 1));
    b.allocationNotes.push_back(note);
}

// The host-side CPU of a call, where the GL work is next to nothing: many
// frames at a tiny size, the glFinish outside the timed part; and the shader
// helper's uniform lookup alone, over the composite's names.
void MeasureCpu(Bench& b) {
    constexpr int W = 64, H = 36;
    const int frames = b.options.quick ? 200 : 2000;
    std::fprintf(stderr, "passes: host-side CPU at %dx%d\n", W, H);
    host::Framebuffer target;
    std::string error;
    engine::GpuResources gpu;
    if (!target.Create(W, H, host::PixelFormat::RGBA8, &error) || engine::InitGL(gpu) != FF_SUCCESS) {
        b.result.warnings.push_back("host-side CPU: " +
                                    (error.empty() ? std::string("InitGL failed") : error));
        engine::DeInitGL(gpu);
        target.Release();
        return;
    }
    engine::FrameTiming timing;
    float params[12];
    DefaultParameters(params);
    std::int32_t credit[28];
    shaders::PackCreditWords(shaders::CreditText, credit);
    const engine::Viewport viewport{0, 0, W, H};
    const engine::FrameInputs in{params, credit, viewport, target.Name()};
    std::int64_t now = 0;
    std::vector<double> composite, step;
    for (int i = -10; i < frames; ++i) {
        for (bool isStep : {false, true}) {
            if (isStep)
                engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs);
            target.Bind();
            glFinish();
            const long long t0 = bench::kit::ThreadCpuNs();
            engine::ProcessFrame(gpu, timing, in);
            const long long t1 = bench::kit::ThreadCpuNs();
            glFinish();
            if (i >= 0)
                (isStep ? step : composite).push_back(static_cast<double>(t1 - t0) / 1.0e6);
        }
    }
    for (auto [name, samples] :
         {std::pair{"CPU: composite-only call", &composite}, std::pair{"CPU: step call", &step}}) {
        bench::kit::PassResult p;
        p.config = "host-side CPU " + std::to_string(W) + "x" + std::to_string(H);
        p.group = "cpu";
        p.width = W;
        p.height = H;
        p.pass = name;
        p.cost.frame = bench::kit::Summarise(*samples);
        p.cost.cpu = p.cost.frame;
        b.result.passes.push_back(p);
    }

    const char* names[] = {"Acc", "Texel", "Px", "Glow", "Black", "Credit", "CRB", "Res", "Org"};
    const int rounds = b.options.quick ? 20000 : 200000;
    GLint sink = 0;
    const long long t0 = bench::kit::ThreadCpuNs();
    for (int r = 0; r < rounds; ++r)
        for (const char* name : names)
            sink += gpu.compositeShader.FindUniform(name);
    const long long t1 = bench::kit::ThreadCpuNs();
    char note[160];
    std::snprintf(note, sizeof note,
                  "uniform lookup (FFGLShader::FindUniform, cached): %.1f ns per name (%d)",
                  static_cast<double>(t1 - t0) / (static_cast<double>(rounds) * 9), sink != 0);
    b.result.notes.push_back(note);
    engine::DeInitGL(gpu);
    target.Release();
}

// Per-pass growth with the flake count at the growth viewport.
void FitPasses(bench::kit::BenchResult& r) {
    for (const char* pass : {"simulation", "sprites", "frame: step"}) {
        bench::kit::GrowthFit fit{std::string(pass) + " vs flakes", "flakes", {}, {}, {}};
        std::vector<double> cpu;
        std::string at;
        for (const bench::kit::PassResult& p : r.passes) {
            if (p.group != "growth" && !(p.group == "looks" && p.config.rfind("Blizzard", 0) == 0))
                continue;
            if (p.pass != pass)
                continue;
            // Only the growth viewport: the group's size.
            bool growthSize = false;
            for (const bench::kit::PassResult& g : r.passes)
                growthSize =
                    growthSize || (g.group == "growth" && g.width == p.width && g.height == p.height);
            if (!growthSize)
                continue;
            at = std::to_string(p.width) + "x" + std::to_string(p.height);
            fit.xs.push_back(static_cast<double>(p.flakes));
            fit.ms.push_back(p.cost.frame.median);
            cpu.push_back(p.cost.cpu.median);
        }
        bench::kit::AddFits(r, fit.name + " (Blizzard " + at + ")", "flakes", fit.xs, fit.ms, cpu);
    }
    bench::kit::GrowthFit composite{"composite pass vs pixels (Gentle Dora)", "pixels", {}, {}, {}};
    for (const bench::kit::PassResult& p : r.passes)
        if (p.pass == "composite" && p.group == "looks" &&
            p.config.rfind(engine::LookPresets[0].name, 0) == 0) {
            composite.xs.push_back(static_cast<double>(p.width) * p.height);
            composite.ms.push_back(p.cost.frame.median);
        }
    composite.line = bench::kit::FitLine(composite.xs, composite.ms);
    r.growth.push_back(composite);
}

int Run(Options o) {
    if (o.runs <= 0)
        o.runs = o.quick ? 1 : 3;
    if (o.warmup <= 0)
        o.warmup = o.quick ? 1 : 2;
    std::string error;
    std::unique_ptr<host::HeadlessContext> context = host::HeadlessContext::Create(&error);
    if (!context) {
        std::fprintf(stderr, "zel-bench-passes: %s\n", error.c_str());
        return 1;
    }
    host::EnableGlDebug();
    bench::kit::InstallGlCallCounter();

    Bench b;
    b.options = o;
    b.result.plugin = "engine passes (static libraries)";
    b.result.mode = o.quick ? "quick" : o.full ? "full" : "default";
    b.result.cores = bench::kit::CoresAvailable();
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
    if (o.only.empty())
        MeasureCpu(b);
    glDeleteQueries(1, &b.samplesQuery);
    b.timer.Release();
    for (const std::string& e : host::TakeGlErrors())
        b.result.warnings.push_back("GL error: " + e);
    context.reset();
    bench::kit::PoolReferences(b.result, b.references);
    FitPasses(b.result);
    for (const std::string& n : b.allocationNotes)
        b.result.notes.push_back(n);

    bench::kit::PrintTable(b.result);
    if (!o.json.empty()) {
        std::ofstream out(o.json);
        out << bench::kit::ToJson(b.result).dump(2) << "\n";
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
    app.add_option("--frames", o.frames, "Frames per run (default: as many as fit about a second, 2 to 5)");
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
