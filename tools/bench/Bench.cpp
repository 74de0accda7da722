// ffgl-host bench PATH: what one frame of a plug-in costs on this context,
// composite-only and with a step, per look and size, against reference passes
// drawn on the same context, with the GL calls of each frame and growth with
// work. Drives the plug-in only through plugMain; the offline clock decides
// which frames step. Makes its own headless context and frees all it made.
#include "bench/kit/Configs.h"
#include "bench/kit/CountedFrame.h"
#include "bench/kit/GlCallCounter.h"
#include "bench/kit/Machine.h"
#include "bench/kit/Reference.h"
#include "bench/kit/Report.h"
#include "bench/kit/Timer.h"
#include "host/CheckedInstance.h"
#include "host/Description.h"
#include "host/Framebuffer.h"
#include "host/GlDebug.h"
#include "host/GlState.h"
#include "host/HeadlessContext.h"
#include "tools/bench/Startup.h"
#include "tools/common/Command.h"
#include "tools/common/Count.h"
#include "tools/common/Load.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ParamArgs.h"
#include "tools/common/Printable.h"
#include "tools/common/Process.h"

#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tools::bench {

namespace kit = ::bench::kit;

namespace {

struct BenchOptions {
    std::string path;
    std::string json;
    std::string passes;
    std::string only;
    bool quick = false;
    bool full = false;
    bool noGrowth = false;
    int runs = 0;    // 0: not given
    int frames = 0;  // 0: not given
    int warmup = -1; // -1: not given; 0 is a choice
};

struct Session {
    const host::Plugin* plugin = nullptr;
    const host::PluginDescription* description = nullptr;
    BenchOptions options;
    kit::FrameTimer timer;
    unsigned int samplesQuery = 0;
    std::int64_t virtualNs = 0;
    kit::BenchResult result;
    // Reference frames of every configuration, pooled by size.
    kit::ReferencePool references;
};

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

const host::ParameterDescription* FindParameter(const host::PluginDescription& d, const std::string& name) {
    for (const host::ParameterDescription& p : d.parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool HasLook(const host::PluginDescription& d, const std::string& look) {
    const host::ParameterDescription* p = FindParameter(d, "Look");
    if (!p)
        return false;
    for (const host::Element& e : p->elements)
        if (e.name == look)
            return true;
    return false;
}

// Looks are the Look parameter's elements, whatever the plug-in names them;
// a plug-in without one is measured at its defaults.
std::vector<std::string> Looks(const host::PluginDescription& d) {
    std::vector<std::string> looks;
    if (const host::ParameterDescription* p = FindParameter(d, "Look"))
        for (const host::Element& e : p->elements)
            looks.push_back(e.name);
    if (looks.empty())
        looks.push_back("");
    return looks;
}

std::vector<kit::Config> MakeConfigs(const host::PluginDescription& d, const BenchOptions& o) {
    kit::ConfigChoice choice;
    choice.looks = Looks(d);
    choice.dense = HasLook(d, "Blizzard") ? "Blizzard" : choice.looks.front();
    choice.haveAmount = FindParameter(d, "Amount") != nullptr;
    choice.quick = o.quick;
    choice.full = o.full;
    choice.growth = !o.noGrowth;
    return kit::MakeConfigs(choice);
}

struct FrameRecord {
    kit::FrameCost cost;
    kit::GlCalls calls;
    bool ok = false;
};

FrameRecord TimedFrame(Session& s, FFInstanceID id, const host::Framebuffer& target, bool step) {
    if (step) {
        s.virtualNs += kit::StepIntervalNs;
        common::SetOfflineTime(s.virtualNs);
    }
    target.Bind();
    FrameRecord r;
    const kit::CountedFrame f =
        kit::MeasureCounted(s.timer, [&] { r.ok = s.plugin->ProcessOpenGL(id, target.Name()); });
    r.cost = f.cost;
    r.calls = f.calls;
    return r;
}

// Fragments that passed in one frame; composite-only frames pass one per
// pixel, so what a step frame passes beyond that is its off-screen work.
std::uint64_t SamplesOfFrame(Session& s, FFInstanceID id, const host::Framebuffer& target, bool step) {
    if (step) {
        s.virtualNs += kit::StepIntervalNs;
        common::SetOfflineTime(s.virtualNs);
    }
    target.Bind();
    glBeginQuery(GL_SAMPLES_PASSED, s.samplesQuery);
    s.plugin->ProcessOpenGL(id, target.Name());
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(s.samplesQuery, GL_QUERY_RESULT, &samples);
    return samples;
}

kit::KindResult Kind(const std::vector<FrameRecord>& frames) {
    kit::KindResult k;
    std::vector<kit::FrameCost> costs;
    for (const FrameRecord& f : frames) {
        costs.push_back(f.cost);
        k.callsMin = costs.size() == 1 ? f.calls.total : std::min(k.callsMin, f.calls.total);
        k.callsMax = std::max(k.callsMax, f.calls.total);
        k.points = std::max(k.points, f.calls.points);
    }
    if (!frames.empty())
        k.callsByName = frames.back().calls.byName;
    k.cost = kit::SummariseCosts(costs);
    return k;
}

bool SetParameter(Session& s, FFInstanceID id, const std::string& assignment, kit::ConfigResult& out) {
    std::string error;
    const std::optional<common::ParamValue> v = common::ResolveParam(*s.description, assignment, &error);
    if (!v || v->isText || !s.plugin->SetParameter(id, v->index, v->value)) {
        out.warnings.push_back("cannot set " + assignment + (error.empty() ? "" : ": " + error));
        return false;
    }
    return true;
}

// One configuration's objects: the host framebuffer, the reference passes on
// the same context, and the plug-in's instance.
struct Rig {
    host::Framebuffer target;
    kit::ReferencePasses references;
    std::unique_ptr<host::CheckedInstance> instance;

    void Release() {
        references.Release();
        target.Release();
    }
};

bool SetUp(Session& s, const kit::Config& c, Rig& rig, kit::ConfigResult& out) {
    std::string error;
    if (!rig.target.Create(c.width, c.height, host::PixelFormat::RGBA8, &error) ||
        !rig.references.Create(c.width, c.height, &error)) {
        out.warnings.push_back(error);
        return false;
    }
    rig.instance = std::make_unique<host::CheckedInstance>(*s.plugin);
    const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(c.width), static_cast<FFUInt32>(c.height)};
    if (!rig.instance->InstantiateGL(viewport)) {
        out.warnings.push_back("the plug-in refused InstantiateGL");
        return false;
    }
    const FFInstanceID id = rig.instance->Id();
    if (!c.look.empty())
        SetParameter(s, id, "Look=" + c.look, out);
    if (c.amount) {
        char text[48];
        std::snprintf(text, sizeof text, "Amount=%g", static_cast<double>(*c.amount));
        SetParameter(s, id, text, out);
    }
    // The module's glewInit during InstantiateGL put GLEW's own pointers back.
    kit::InstallGlCallCounter();
    return true;
}

// The first frame, checked: it builds per-size objects and steps.
void MeasureFirstFrame(Rig& rig, kit::ConfigResult& out) {
    kit::TakeGlCalls();
    const long long t0 = kit::HostClockNs();
    kit::SetGlCounting(true);
    rig.instance->ProcessOpenGL(rig.target);
    kit::SetGlCounting(false);
    glFinish();
    out.firstFrameMs = static_cast<double>(kit::HostClockNs() - t0) / 1.0e6;
    // The check's own calls are not the plug-in's; they ran with counting off.
    out.firstFrameCalls = kit::TakeGlCalls().total;
}

struct Frames {
    std::vector<FrameRecord> composite;
    std::vector<FrameRecord> step;
    bool failed = false;
};

Frames MeasureFrames(Session& s, Rig& rig, const kit::Config& c, kit::ConfigResult& out) {
    const FFInstanceID id = rig.instance->Id();
    Frames frames;
    auto run = [&](bool isStep, int n, bool keep) {
        for (int i = 0; i < n && !frames.failed; ++i) {
            FrameRecord r = TimedFrame(s, id, rig.target, isStep);
            out.lookupsAfterFirst += r.calls.Of("glGetUniformLocation");
            if (!r.ok) {
                out.warnings.push_back("ProcessOpenGL failed");
                frames.failed = true;
            }
            if (keep)
                (isStep ? frames.step : frames.composite).push_back(std::move(r));
        }
    };
    run(true, s.options.warmup, false);
    run(false, s.options.warmup, false);
    kit::ReferenceSamples unused;
    kit::MeasureReferenceFrames(s.timer, rig.references, rig.target, unused);
    int perRun = s.options.frames;
    if (perRun <= 0)
        perRun = kit::FramesForBudget(TimedFrame(s, id, rig.target, true).cost.frameMs, s.options.quick);
    kit::ReferenceSamples own;
    for (int r = 0; r < s.options.runs && !frames.failed; ++r) {
        run(false, perRun, true);
        run(true, perRun, true);
        // The floor run by run, so that a change of the machine's load shows
        // in the reference as in the frames.
        kit::MeasureReferenceFrames(s.timer, rig.references, rig.target, own);
    }
    out.reference = own.Result(c.width, c.height);
    kit::PoolAt(s.references, c.width, c.height).Add(own);
    return frames;
}

// Fragments of each kind of frame, then one more checked frame of each kind
// (the default state on return), and the instance's end.
void Finish(Session& s, Rig& rig, const Frames& frames, kit::ConfigResult& out) {
    const FFInstanceID id = rig.instance->Id();
    if (!frames.failed) {
        out.composite.samples = SamplesOfFrame(s, id, rig.target, false);
        out.step.samples = SamplesOfFrame(s, id, rig.target, true);
        rig.instance->ProcessOpenGL(rig.target);
        s.virtualNs += kit::StepIntervalNs;
        common::SetOfflineTime(s.virtualNs);
        rig.instance->ProcessOpenGL(rig.target);
    }
    rig.instance->DeinstantiateGL();
    for (const std::string& p : rig.instance->TakeProblems())
        out.warnings.push_back(p);
}

void Report(const kit::Config& c, const Frames& frames, kit::ConfigResult& out) {
    if (!frames.composite.empty() && !frames.step.empty() && out.composite.callsMax >= out.step.callsMin)
        out.warnings.push_back(
            "composite-only frames made as many GL calls as step frames: the clock did not "
            "hold still, or the plug-in steps on every frame");
    if (out.composite.points > 0)
        out.warnings.push_back("composite-only frames drew points: they stepped");

    // Sprite fragments: what a step frame passes beyond the composite's pixels
    // and the simulation's rows.
    std::optional<std::uint64_t> fragments;
    const std::uint64_t flakes = out.step.points;
    if (out.composite.samples && out.step.samples) {
        const std::uint64_t simTexels = (flakes + 511) / 512 * 512;
        const std::uint64_t known = *out.composite.samples + (flakes ? simTexels : 0);
        if (*out.step.samples >= known)
            fragments = *out.step.samples - known;
    }
    out.bytes = kit::EstimateBytes(c.width, c.height, flakes, fragments, 4);
}

kit::ConfigResult RunConfig(Session& s, const kit::Config& c) {
    kit::ConfigResult out;
    out.label = c.label;
    out.group = c.group;
    out.look = c.look;
    out.width = c.width;
    out.height = c.height;
    out.amount = c.amount;
    std::fprintf(stderr, "bench: %s\n", common::Printable(c.label).c_str());

    Rig rig;
    if (!SetUp(s, c, rig, out)) {
        rig.Release();
        return out;
    }
    MeasureFirstFrame(rig, out);
    const Frames frames = MeasureFrames(s, rig, c, out);
    rig.references.Release();
    out.composite = Kind(frames.composite);
    out.step = Kind(frames.step);
    Finish(s, rig, frames, out);
    rig.target.Release();
    Report(c, frames, out);
    return out;
}

// Each fit twice: over the frame time, and over the CPU time of all threads,
// which a busy machine disturbs less.
void FitGrowth(kit::BenchResult& r) {
    // The step frame against the flake count: every configuration of the
    // growth sweep's look and size, whatever its group.
    const kit::ConfigResult* sweep = nullptr;
    for (const kit::ConfigResult& c : r.configs)
        if (c.group == "growth" && c.amount && !sweep)
            sweep = &c;
    if (sweep) {
        std::vector<double> flakes, step, stepCpu, stepOnly, stepOnlyCpu;
        for (const kit::ConfigResult& c : r.configs) {
            if (c.look != sweep->look || c.width != sweep->width || c.height != sweep->height ||
                c.step.cost.frame.n == 0)
                continue;
            flakes.push_back(static_cast<double>(c.step.points));
            step.push_back(c.step.cost.frame.median);
            stepCpu.push_back(c.step.cost.cpu.median);
            stepOnly.push_back(c.step.cost.frame.median - c.composite.cost.frame.median);
            stepOnlyCpu.push_back(c.step.cost.cpu.median - c.composite.cost.cpu.median);
        }
        const std::string at = " (" + sweep->look + " " + SizeText(sweep->width, sweep->height) + ")";
        kit::AddFits(r, "step frame vs flakes" + at, "flakes", flakes, step, stepCpu);
        kit::AddFits(r, "step minus composite-only vs flakes" + at, "flakes", flakes, stepOnly, stepOnlyCpu);
    }

    // The composite against the pixel count: the first look at every size.
    const std::string first = r.configs.empty() ? std::string() : r.configs.front().look;
    std::vector<double> pixels, composite, compositeCpu;
    for (const kit::ConfigResult& c : r.configs) {
        if (c.look != first || c.amount || c.composite.cost.frame.n == 0)
            continue;
        pixels.push_back(static_cast<double>(c.width) * c.height);
        composite.push_back(c.composite.cost.frame.median);
        compositeCpu.push_back(c.composite.cost.cpu.median);
    }
    kit::AddFits(r,
                 "composite-only frame vs pixels (" + (first.empty() ? std::string("defaults") : first) + ")",
                 "pixels", pixels, composite, compositeCpu);

    std::vector<double> refPixels, copy, copyCpu, thirteen, thirteenCpu;
    for (const kit::ReferenceResult& ref : r.references) {
        refPixels.push_back(static_cast<double>(ref.width) * ref.height);
        copy.push_back(ref.copy.frame.median);
        copyCpu.push_back(ref.copy.cpu.median);
        thirteen.push_back(ref.thirteen.frame.median);
        thirteenCpu.push_back(ref.thirteen.cpu.median);
    }
    kit::AddFits(r, "reference copy vs pixels", "pixels", refPixels, copy, copyCpu);
    kit::AddFits(r, "reference 13 reads vs pixels", "pixels", refPixels, thirteen, thirteenCpu);
}

// The strict host's check after every call (render and view run it) is host
// overhead, not the plug-in's: its cost and calls, beside the frames.
void MeasureHostCheck(Session& s) {
    host::Framebuffer target;
    std::string error;
    if (!target.Create(64, 36, host::PixelFormat::RGBA8, &error))
        return;
    target.Bind();
    constexpr int Checks = 50;
    kit::TakeGlCalls();
    kit::SetGlCounting(true);
    const long long t0 = kit::ThreadCpuNs();
    std::size_t deviations = 0;
    for (int i = 0; i < Checks; ++i)
        deviations += host::CheckDefaultGlState(target.Name()).size();
    const long long t1 = kit::ThreadCpuNs();
    kit::SetGlCounting(false);
    const kit::GlCalls calls = kit::TakeGlCalls();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
    char note[200];
    std::snprintf(
        note, sizeof note,
        "host library: one default-state check (host::CheckDefaultGlState) takes %.3f ms of CPU and "
        "%llu GL calls%s",
        static_cast<double>(t1 - t0) / 1.0e6 / Checks, static_cast<unsigned long long>(calls.total / Checks),
        deviations ? " (state not default!)" : "");
    s.result.notes.push_back(note);
}

// Runs the pass bench to its end, its JSON into jsonPath.
bool SpawnPassBench(Session& s, const char* jsonPath) {
    std::vector<std::string> args = {s.options.passes, "--json", jsonPath};
    if (s.options.quick)
        args.push_back("--quick");
    if (s.options.full)
        args.push_back("--full");
    // A name without a folder is a file here, not a program on PATH.
    if (args[0].find('/') == std::string::npos)
        args[0] = "./" + args[0];
    std::fprintf(stderr, "bench: pass bench %s\n", s.options.passes.c_str());
    std::fflush(stdout);
    common::Process::Setup setup;
    setup.args = args;
    // Its table goes to our stderr: ours is the one on stdout.
    setup.out = common::Process::Stream::ToStderr;
    std::string error;
    std::unique_ptr<common::Process> child = common::Process::Start(setup, &error);
    if (!child || !child->Wait(INT64_MAX) || !child->Status().Ok()) {
        s.result.warnings.push_back("pass bench " + s.options.passes + " did not finish");
        return false;
    }
    return true;
}

kit::Spread SpreadOf(const nlohmann::json& js) {
    kit::Spread sp;
    sp.n = js.value("n", std::size_t{0});
    sp.median = js.value("median", 0.0);
    sp.q1 = js.value("q1", 0.0);
    sp.q3 = js.value("q3", 0.0);
    sp.min = js.value("min", 0.0);
    sp.max = js.value("max", 0.0);
    return sp;
}

// The pass bench's passes, fits, notes and warnings join the report.
void MergePassBench(Session& s, const nlohmann::json& j) {
    for (const nlohmann::json& p : j.value("passes", nlohmann::json::array())) {
        kit::PassResult pr;
        pr.config = p.value("config", "");
        pr.group = p.value("group", "");
        pr.width = p.value("width", 0);
        pr.height = p.value("height", 0);
        pr.flakes = p.value("flakes", std::uint64_t{0});
        pr.glCalls = p.value("gl_calls", std::uint64_t{0});
        pr.pass = p.value("pass", "");
        pr.cost.frame = SpreadOf(p.value("frame_ms", nlohmann::json::object()));
        pr.cost.call = SpreadOf(p.value("call_ms", nlohmann::json::object()));
        pr.cost.gpu = SpreadOf(p.value("gpu_ms", nlohmann::json::object()));
        pr.cost.cpu = SpreadOf(p.value("cpu_ms", nlohmann::json::object()));
        pr.ratios = p.value("ratio_to_reference", std::map<std::string, double>());
        pr.bytesRead = p.value("bytes_read", 0.0);
        pr.bytesWritten = p.value("bytes_written", 0.0);
        s.result.passes.push_back(pr);
    }
    for (const nlohmann::json& g : j.value("growth", nlohmann::json::array())) {
        kit::GrowthFit fit;
        fit.name = "pass bench: " + g.value("name", std::string());
        fit.x = g.value("x", std::string());
        const nlohmann::json points = g.value("points", nlohmann::json::object());
        fit.xs = points.value("x", std::vector<double>());
        fit.ms = points.value("frame_ms", std::vector<double>());
        fit.line = kit::FitLine(fit.xs, fit.ms);
        s.result.growth.push_back(fit);
    }
    for (const nlohmann::json& n : j.value("notes", nlohmann::json::array()))
        s.result.notes.push_back("pass bench: " + n.get<std::string>());
    for (const nlohmann::json& w : j.value("warnings", nlohmann::json::array()))
        s.result.warnings.push_back("pass bench: " + w.get<std::string>());
}

// The pass bench links the engine itself; its JSON carries the "passes".
bool RunPassBench(Session& s) {
    char name[] = "/tmp/ffgl-bench-passes-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        s.result.warnings.push_back("pass bench: no temporary file");
        return false;
    }
    close(fd);
    if (!SpawnPassBench(s, name)) {
        std::remove(name);
        return false;
    }
    nlohmann::json j;
    try {
        std::ifstream in(name);
        in >> j;
    } catch (const std::exception& e) {
        s.result.warnings.push_back(std::string("pass bench: unreadable JSON: ") + e.what());
        std::remove(name);
        return false;
    }
    std::remove(name);
    MergePassBench(s, j);
    return true;
}

// Configurations without a measured frame of either kind: their figures
// would be zeros that read like a result.
std::vector<std::string> Unmeasured(const kit::BenchResult& r) {
    std::vector<std::string> labels;
    for (const kit::ConfigResult& c : r.configs)
        if (c.composite.cost.frame.n == 0 || c.step.cost.frame.n == 0)
            labels.push_back(c.label + (c.warnings.empty() ? "" : " (" + c.warnings.front() + ")"));
    return labels;
}

// Written under a temporary name and renamed when complete; a rerun replaces
// the last run's file, as benchmarks are rerun into the same file.
bool WriteJson(const std::string& path, const kit::BenchResult& r) {
    std::string error;
    std::optional<common::PendingFile> file = common::PendingFile::Begin(path, true, &error);
    if (file) {
        std::ofstream out(file->Temp());
        out << kit::ToJson(r).dump(2) << "\n";
        out.close();
        if (!out)
            error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        else if (file->Commit(&error))
            return true;
    }
    common::Complain("bench: " + error);
    return false;
}

// The result's header, the counter's coverage and the offline clock; false
// when the context has no query objects.
bool StartSession(Session& s) {
    const BenchOptions& o = s.options;
    s.result.plugin = o.path;
    s.result.mode = kit::ModeName(o.quick, o.full);
    s.result.runs = o.runs;
    s.result.frames = o.frames;
    s.result.warmup = o.warmup;
    kit::DescribeMachine(s.result);
    const std::vector<std::string> uncounted = kit::CoreCallsNotInterposed();
    s.result.coreCallsCounted = uncounted.empty();
    for (const std::string& name : uncounted)
        s.result.warnings.push_back(name + " is not counted: the executable does not export it");

    std::string error;
    s.result.offlineClock =
        common::StartOfflineClock(s.plugin->GetModule().LoadedFile(), s.virtualNs, &error);
    if (!s.result.offlineClock)
        s.result.warnings.push_back(error + "; composite-only frames are not held apart from step frames");
    if (!s.timer.Create()) {
        common::Complain("bench: no GL query object");
        return false;
    }
    glGenQueries(1, &s.samplesQuery);
    kit::InstallGlCallCounter();
    return true;
}

void Measure(Session& s, const std::vector<kit::Config>& configs) {
    MeasureHostCheck(s);
    for (const kit::Config& c : configs)
        s.result.configs.push_back(RunConfig(s, c));
    // A plug-in whose frames failed has nothing more to time.
    bool measured = true;
    for (const kit::ConfigResult& c : s.result.configs)
        measured = measured && c.composite.cost.frame.n > 0 && c.step.cost.frame.n > 0;
    if (measured)
        MeasureStartup(*s.plugin, s.virtualNs, s.options.quick, s.result);
    // Only with the offline clock are the intervals the ones chosen.
    if (measured && s.result.offlineClock)
        MeasureCadence(*s.plugin, s.virtualNs, s.options.quick, s.result);
    kit::PoolReferences(s.result, s.references);
    FitGrowth(s.result);
    glDeleteQueries(1, &s.samplesQuery);
    s.timer.Release();
    common::StopOfflineClock();
    for (const std::string& e : host::TakeGlErrors())
        s.result.warnings.push_back("GL error: " + e);
}

// A run that measured nothing, or lost its pass bench, fails and writes no JSON.
int Report(const Session& s, bool passesRan) {
    kit::PrintTable(s.result);
    const std::vector<std::string> unmeasured = Unmeasured(s.result);
    for (const std::string& label : unmeasured)
        common::Complain("bench: no frame of " + label + " was measured");
    if (!passesRan)
        common::Complain("bench: the pass bench " + s.options.passes + " did not give its figures");
    if (!unmeasured.empty() || !passesRan)
        return common::ExitFailure;
    if (!s.options.json.empty() && !WriteJson(s.options.json, s.result))
        return common::ExitFailure;
    return common::ExitOk;
}

int Run(BenchOptions o) {
    if (o.runs <= 0)
        o.runs = kit::DefaultRuns(o.quick);
    if (o.warmup < 0)
        o.warmup = kit::DefaultWarmup(o.quick);

    // Found missing now rather than after minutes of measuring.
    if (!o.passes.empty()) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(o.passes, ec);
        if (ec) {
            common::Complain("bench: --passes " + o.passes + ": " + ec.message());
            return common::ExitUsage;
        }
        if (!exists) {
            common::Complain("bench: no such file: " + o.passes + " (--passes)");
            return common::ExitNoFile;
        }
        if (!std::filesystem::is_regular_file(o.passes, ec) || access(o.passes.c_str(), X_OK) != 0) {
            common::Complain("bench: --passes " + o.passes + " is not a program this user may run");
            return common::ExitUsage;
        }
    }

    int exitCode = common::ExitOk;
    common::Loaded loaded = common::LoadPlugin(o.path, &exitCode);
    if (!loaded.plugin)
        return exitCode;
    std::string error;
    std::optional<host::PluginDescription> description = host::Describe(*loaded.plugin, &error);
    if (!description) {
        common::Complain(error);
        return common::ExitPluginFailed;
    }
    std::vector<kit::Config> configs;
    for (const kit::Config& c : MakeConfigs(*description, o))
        if (o.only.empty() || c.label.find(o.only) != std::string::npos)
            configs.push_back(c);
    if (configs.empty()) {
        common::Complain("bench: --only " + o.only + " matches none of the configurations");
        loaded.plugin->Deinitialise();
        return common::ExitUsage;
    }
    std::unique_ptr<host::HeadlessContext> context = host::HeadlessContext::Create(&error);
    if (!context) {
        common::Complain(error);
        loaded.plugin->Deinitialise();
        return common::ExitFailure;
    }
    host::EnableGlDebug();

    Session s;
    s.plugin = loaded.plugin.get();
    s.description = &*description;
    s.options = o;
    if (!StartSession(s)) {
        loaded.plugin->Deinitialise();
        return common::ExitFailure;
    }
    Measure(s, configs);
    loaded.plugin->Deinitialise();
    context.reset();
    const bool passesRan = o.passes.empty() || RunPassBench(s);
    return Report(s, passesRan);
}

} // namespace

common::Command AddBench(CLI::App& parent) {
    auto options = std::make_shared<BenchOptions>();
    CLI::App* app = parent.add_subcommand(
        "bench", "Measure a plug-in's frames (composite-only and with a step) against reference passes");
    app->add_option("PATH", options->path, "The plug-in library (.so)")->required();
    app->add_option("--json", options->json, "Also write every figure as JSON to FILE")->type_name("FILE");
    app->add_flag("--quick", options->quick, "A smoke run of a few seconds: small sizes, one look");
    app->add_flag("--full", options->full, "Add 7680x4320 for every look");
    app->add_flag("--no-growth", options->noGrowth, "Skip the growth sweeps over flakes and pixels");
    app->add_option("--runs", options->runs, "Runs per configuration (default 3, quick 1)")
        ->type_name("N")
        ->transform(common::CountValue(1, 1000));
    app->add_option("--frames", options->frames,
                    "Frames of each kind per run (default: as many as fit about a second, 2 to 5)")
        ->type_name("N")
        ->transform(common::CountValue(1, 100000));
    app->add_option("--warmup", options->warmup, "Unmeasured frames of each kind first (default 2, quick 1)")
        ->type_name("N")
        ->transform(common::CountValue(0, 1000));
    app->add_option("--only", options->only, "Only the configurations whose label contains PART")
        ->type_name("PART");
    app->add_option(
           "--passes", options->passes,
           "A pass bench program (bench/zel-bench-passes) to run afterwards; its passes join the report")
        ->type_name("PROGRAM");
    app->get_option("--quick")->excludes(app->get_option("--full"));
    return {app, [options] { return Run(*options); }};
}

} // namespace tools::bench
