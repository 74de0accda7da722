// zel-bench-passes: each pass of the frame driver timed on its own, through the
// engine's static libraries, with a clock of the bench's own. The driver runs
// its own frame and hands each pass to the bench's hook, which times it with a
// glFinish on either side, so each pass pays for its own deferred work; whole
// frames through ProcessFrame are timed beside them. Makes its own headless
// context; frees every GL object it made.
#include "bench/Allocations.h"
#include "bench/kit/Configs.h"
#include "bench/kit/CountedFrame.h"
#include "bench/kit/GlCallCounter.h"
#include "bench/kit/Machine.h"
#include "bench/kit/Reference.h"
#include "bench/kit/Report.h"
#include "bench/kit/Timer.h"
#include "engine/DrivenClock.h"
#include "engine/FrameDriver.h"
#include "engine/LookPresets.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/HeadlessContext.h"
#include "shaders/CreditGlyphs.h"
#include "shaders/Prelude.h"

#include <CLI/CLI.hpp>
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// The plug-in's parameter defaults, in its index order.
void DefaultParameters(float (&p)[12]) {
    const float defaults[12] = {0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 12; ++i)
        p[i] = defaults[i];
}

std::vector<bench::kit::Config> MakeConfigs(const Options& o) {
    bench::kit::ConfigChoice choice;
    for (const engine::LookPreset& look : engine::LookPresets)
        choice.looks.push_back(look.name);
    choice.dense = "Blizzard";
    choice.quick = o.quick;
    choice.full = o.full;
    // The composite's growth with pixels is fitted over the looks' own sizes.
    choice.pixelSweep = false;
    return bench::kit::MakeConfigs(choice);
}

int LookIndex(const std::string& name) {
    for (int i = 0; i < engine::LookCount; ++i)
        if (name == engine::LookPresets[i].name)
            return i;
    return 0;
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
    bench::kit::ReferencePool references;
};

// Times one pass or frame and counts its GL calls.
void Time(Bench& b, Samples& into, const std::function<void()>& pass) {
    const bench::kit::CountedFrame f = bench::kit::MeasureCounted(b.timer, pass);
    into.costs.push_back(f.cost);
    into.calls = f.calls.total;
    into.byName = f.calls.byName;
}

// The driver's own passes, each timed as the driver hands it over.
class PassTimer final : public engine::PassHook {
  public:
    PassTimer(Bench& b, std::map<std::string, Samples>& passes) : b(b), passes(passes) {}
    void Run(const char* name, const std::function<void()>& pass) override {
        stepped = stepped || std::strcmp(name, "mips") == 0;
        Time(b, passes[name], pass);
    }
    bool stepped = false;

  private:
    Bench& b;
    std::map<std::string, Samples>& passes;
};

// Fragments the sprite pass blends, counted by a samples query around it.
class SpriteSamples final : public engine::PassHook {
  public:
    explicit SpriteSamples(unsigned int query) : query(query) {}
    void Run(const char* name, const std::function<void()>& pass) override {
        const bool sprites = std::strcmp(name, "sprites") == 0;
        if (sprites)
            glBeginQuery(GL_SAMPLES_PASSED, query);
        pass();
        if (sprites)
            glEndQuery(GL_SAMPLES_PASSED);
    }

  private:
    unsigned int query;
};

// One configuration's target, reference passes, engine resources and inputs.
struct Rig {
    host::Framebuffer target;
    bench::kit::ReferencePasses references;
    engine::GpuResources gpu;
    engine::FrameTiming timing;
    float params[12] = {};
    std::int32_t credit[28] = {};
    engine::Viewport viewport{};
    std::int64_t now = 0;

    engine::FrameInputs Inputs() const { return {params, credit, viewport, target.Name()}; }
    // The next frame steps: one 60 Hz interval later.
    void Advance() { engine::SetDrivenClockNs(now += bench::kit::StepIntervalNs); }
    engine::FrameSettings Settings() const { return engine::ComputeFrameSettings(params, viewport); }
    void Release() {
        engine::DeInitGL(gpu);
        references.Release();
        target.Release();
    }
};

bool SetUp(Rig& rig, const bench::kit::Config& c, std::string* error) {
    if (!rig.target.Create(c.width, c.height, host::PixelFormat::RGBA8, error) ||
        !rig.references.Create(c.width, c.height, error))
        return false;
    if (engine::InitGL(rig.gpu) != FF_SUCCESS) {
        *error = "InitGL failed";
        return false;
    }
    DefaultParameters(rig.params);
    rig.params[engine::ParamLook] = static_cast<float>(LookIndex(c.look));
    if (c.amount)
        rig.params[engine::ParamAmount] = *c.amount;
    shaders::PackCreditWords(shaders::CreditText, rig.credit);
    rig.viewport = {0, 0, static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height)};
    engine::SetDrivenClockNs(rig.now);
    return true;
}

struct Measured {
    std::map<std::string, Samples> passes;
    std::uint64_t allocations = 0;
    int framesCounted = 0;
    bench::kit::ReferenceSamples own;
    std::optional<std::uint64_t> fragments;
};

// Unmeasured frames first, then the frames per run from a probe.
int WarmUp(Bench& b, Rig& rig, const std::function<void()>& frame) {
    rig.target.Bind();
    frame();
    for (int i = 0; i < b.options.warmup; ++i) {
        rig.Advance();
        rig.target.Bind();
        frame();
        rig.target.Bind();
        frame();
    }
    bench::kit::ReferenceSamples unused;
    bench::kit::MeasureReferenceFrames(b.timer, rig.references, rig.target, unused);
    int frames = b.options.frames;
    if (frames <= 0) {
        rig.Advance();
        rig.target.Bind();
        // Each measured frame is timed three ways: whole twice, then pass by pass.
        frames = bench::kit::FramesForBudget(3.0 * b.timer.Measure(frame).frameMs, b.options.quick);
    }
    bench::TakeAllocations();
    return frames;
}

Measured Measure(Bench& b, Rig& rig, const bench::kit::Config& c) {
    const engine::FrameInputs in = rig.Inputs();
    // Allocations are counted inside ProcessFrame only, not in the bench.
    auto frame = [&] {
        bench::CountAllocations(true);
        engine::ProcessFrame(rig.gpu, rig.timing, in);
        bench::CountAllocations(false);
    };
    const int frames = WarmUp(b, rig, frame);
    Measured m;
    for (int r = 0; r < b.options.runs; ++r) {
        bench::kit::MeasureReferenceFrames(b.timer, rig.references, rig.target, m.own);
        for (int f = 0; f < frames; ++f) {
            // Whole frames first: one composite-only (the clock holds), one step.
            rig.target.Bind();
            Time(b, m.passes["frame: composite-only"], frame);
            rig.Advance();
            rig.target.Bind();
            Time(b, m.passes["frame: step"], frame);
            m.allocations += bench::TakeAllocations();
            m.framesCounted += 2;

            // The same step pass by pass, as the driver runs it.
            rig.Advance();
            rig.target.Bind();
            PassTimer passes(b, m.passes);
            engine::ProcessFrame(rig.gpu, rig.timing, in, &passes);
            if (!passes.stepped)
                b.result.warnings.push_back(c.label + ": the driven clock did not make a step due");
        }
    }
    // Blended sprite fragments, for the bytes the sprite pass moves.
    if (rig.Settings().particleCount > 0) {
        rig.Advance();
        SpriteSamples samples(b.samplesQuery);
        engine::ProcessFrame(rig.gpu, rig.timing, in, &samples);
        GLuint64 n = 0;
        glGetQueryObjectui64v(b.samplesQuery, GL_QUERY_RESULT, &n);
        m.fragments = n;
    }
    return m;
}

void Report(Bench& b, const bench::kit::Config& c, const Measured& m, std::uint64_t flakes) {
    const bench::kit::ReferenceResult ownResult = m.own.Result(c.width, c.height);
    bench::kit::PoolAt(b.references, c.width, c.height).Add(m.own);
    const std::vector<bench::kit::PassBytes> bytes =
        bench::kit::EstimateBytes(c.width, c.height, flakes, m.fragments, 4);
    const char* order[] = {"simulation", "clear", "sprites", "mips", "composite", "frame: composite-only",
                           "frame: step"};
    for (const char* name : order) {
        auto it = m.passes.find(name);
        if (it == m.passes.end())
            continue;
        bench::kit::PassResult p;
        p.config = c.label;
        p.group = c.group;
        p.width = c.width;
        p.height = c.height;
        p.flakes = flakes;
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
                  c.label.c_str(), static_cast<double>(m.allocations) / std::max(m.framesCounted, 1));
    b.allocationNotes.push_back(note);
}

void RunConfig(Bench& b, const bench::kit::Config& c) {
    std::fprintf(stderr, "passes: %s\n", c.label.c_str());
    Rig rig;
    std::string error;
    if (!SetUp(rig, c, &error)) {
        b.result.warnings.push_back(c.label + ": " + error);
        rig.Release();
        return;
    }
    const Measured m = Measure(b, rig, c);
    const std::uint64_t flakes = static_cast<std::uint64_t>(rig.Settings().particleCount);
    rig.Release();
    Report(b, c, m, flakes);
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

// What InitGL spends on its three programs: the module's own sources built
// as InitGL builds them, beside InitGL whole, each until glFinish. Programs
// shared between instances of one context, or loaded as binaries, would
// save at most the first part per instance.
void MeasureInitGL(Bench& b) {
    const int trials = b.options.quick ? 3 : 10;
    std::fprintf(stderr, "passes: InitGL and its programs\n");
    const engine::ProgramSources src = engine::ShippedSources();
    auto finished = [](const std::function<void()>& call) {
        glFinish();
        const long long t0 = bench::kit::HostClockNs();
        call();
        glFinish();
        return static_cast<double>(bench::kit::HostClockNs() - t0) / 1.0e6;
    };
    std::vector<double> programs, init;
    for (int i = 0; i < trials; ++i) {
        programs.push_back(finished([&] {
            ffglex::FFGLShader sim, sprite, composite;
            sim.Compile(src.quadVertex, shaders::InjectPrelude(src.simulationFragment).c_str());
            sprite.Compile(shaders::InjectPrelude(src.spriteVertex).c_str(), src.spriteFragment);
            composite.Compile(src.quadVertex, src.compositeFragment);
            sim.FreeGLResources();
            sprite.FreeGLResources();
            composite.FreeGLResources();
        }));
        engine::GpuResources gpu;
        init.push_back(finished([&] { engine::InitGL(gpu); }));
        engine::DeInitGL(gpu);
    }
    const double p = bench::kit::Summarise(programs).median, whole = bench::kit::Summarise(init).median;
    char note[240];
    std::snprintf(note, sizeof note,
                  "InitGL: %.2f ms (median of %d), of which compiling and linking its three programs %.2f ms "
                  "(%.0f %%): what shared programs or program binaries could save per instance at most",
                  whole, trials, p, whole > 0 ? 100.0 * p / whole : 0.0);
    b.result.notes.push_back(note);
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
        o.runs = bench::kit::DefaultRuns(o.quick);
    if (o.warmup <= 0)
        o.warmup = bench::kit::DefaultWarmup(o.quick);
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
    b.result.mode = bench::kit::ModeName(o.quick, o.full);
    bench::kit::DescribeMachine(b.result);
    b.result.runs = o.runs;
    b.result.frames = o.frames;
    b.result.warmup = o.warmup;
    b.result.offlineClock = true;
    b.result.coreCallsCounted = true;
    if (!b.timer.Create()) {
        std::fprintf(stderr, "zel-bench-passes: no GL query object\n");
        return 1;
    }
    glGenQueries(1, &b.samplesQuery);
    for (const bench::kit::Config& c : MakeConfigs(o))
        if (o.only.empty() || c.label.find(o.only) != std::string::npos)
            RunConfig(b, c);
    if (o.only.empty()) {
        MeasureCpu(b);
        MeasureInitGL(b);
    }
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
