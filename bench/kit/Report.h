// What a bench run measured, and its two forms: a readable table and JSON.
// Plain records filled by the bench subcommand (and by the pass bench); the
// printing is pure: no GL, no plug-in calls.
#pragma once

#include "bench/kit/Stats.h"
#include "bench/kit/Timer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench::kit {

// One measured quantity over the frames of one kind, in milliseconds.
struct CostSpread {
    Spread frame; // call and glFinish: the figure ratios and fits use
    Spread call;
    Spread gpu;
    Spread cpu;
};

// The frames of one kind (composite only, or with a step) of one configuration.
struct KindResult {
    CostSpread cost;
    // GL calls per frame; min and max agree when every frame made the same calls.
    std::uint64_t callsMin = 0;
    std::uint64_t callsMax = 0;
    std::map<std::string, std::uint64_t> callsByName; // of one frame
    // Vertices drawn as GL_POINTS per frame (a particle plug-in's flake count).
    std::uint64_t points = 0;
    // Fragments that passed in one frame (occlusion query), if counted.
    std::optional<std::uint64_t> samples;
};

CostSpread SummariseCosts(const std::vector<FrameCost>& costs);

// The floor at one size: the same timing around the reference passes.
struct ReferenceResult {
    int width = 0;
    int height = 0;
    CostSpread empty;
    CostSpread copy;
    CostSpread thirteen;
};

// Reference frames as measured, so that they can be pooled over configurations.
struct ReferenceSamples {
    std::vector<FrameCost> empty;
    std::vector<FrameCost> copy;
    std::vector<FrameCost> thirteen;

    void Add(const ReferenceSamples& other);
    ReferenceResult Result(int width, int height) const;
};

// Median frame time over the reference medians: "empty", "copy", "thirteen_reads".
std::map<std::string, double> Ratios(double ms, const ReferenceResult& ref);

// Estimated traffic of one pass: bytes it must read and write at least.
struct PassBytes {
    std::string pass;
    double read = 0;
    double written = 0;
};

struct ConfigResult {
    std::string label;
    std::string group; // "looks", "max", "growth"
    std::string look;
    int width = 0;
    int height = 0;
    std::optional<float> amount;
    // Measured between this configuration's own frames, run by run.
    ReferenceResult reference;
    KindResult composite;
    KindResult step;
    // The first frame: creation of per-size objects and shader compilation.
    double firstFrameMs = 0;
    std::uint64_t firstFrameCalls = 0;
    // glGetUniformLocation calls in every frame after the first.
    std::uint64_t lookupsAfterFirst = 0;
    std::vector<PassBytes> bytes;
    std::vector<std::string> warnings;
};

// A straight line through (x, frame ms) points, with what x counts.
struct GrowthFit {
    std::string name;
    std::string x; // "flakes" or "pixels"
    std::vector<double> xs;
    std::vector<double> ms;
    Line line;
};

// Cost of one pass isolated through the engine's own passes.
struct PassResult {
    std::string config;
    std::string group;
    int width = 0;
    int height = 0;
    std::uint64_t flakes = 0;
    std::string pass;
    CostSpread cost;
    std::uint64_t glCalls = 0;
    std::map<std::string, std::uint64_t> callsByName;
    // To the reference frames measured between this configuration's passes.
    std::map<std::string, double> ratios;
    double bytesRead = 0;
    double bytesWritten = 0;
};

// What a host waits for when it makes, resizes and frees an instance: wall
// time until glFinish returned, over a few instances.
struct StartupRow {
    std::string step;
    Spread ms;
};

// Frames of a 60 Hz host whose intervals jitter uniformly by up to
// jitterMs either way, and how many of them repeated the previous picture
// (no step).
struct CadenceRow {
    double jitterMs = 0;
    int frames = 0;
    int repeats = 0;
};

struct BenchResult {
    std::string plugin;
    std::string renderer;
    std::string mode;
    int cores = 0;
    std::string lpThreads;
    int runs = 0;
    int frames = 0;
    int warmup = 0;
    bool coreCallsCounted = false;
    bool offlineClock = false;
    std::vector<ReferenceResult> references;
    std::vector<ConfigResult> configs;
    std::vector<GrowthFit> growth;
    std::vector<PassResult> passes;
    // At startupWidth x startupHeight.
    int startupWidth = 0;
    int startupHeight = 0;
    std::vector<StartupRow> startup;
    std::vector<CadenceRow> cadence;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
};

// Two fits over the same xs, of frame time and of CPU time, added to the result.
void AddFits(BenchResult& r, const std::string& name, const std::string& x, const std::vector<double>& xs,
             const std::vector<double>& frameMs, const std::vector<double>& cpuMs);

const ReferenceResult* FindReference(const BenchResult& result, int width, int height);

// Reference samples by frame size, in order of first use: every
// configuration of a size adds to the one pool of that size.
using ReferencePool = std::vector<std::pair<std::pair<int, int>, ReferenceSamples>>;
ReferenceSamples& PoolAt(ReferencePool& pool, int width, int height);

// Each size's pooled samples as one entry of result.references, in order.
void PoolReferences(BenchResult& result, const ReferencePool& bySize);

// Estimated bytes for a frame of the given size and flake count, pass by pass:
// simulation, sprites (when the blended fragments are known), mip rebuild and
// composite. hostBytesPerPixel is the host framebuffer's pixel size.
std::vector<PassBytes> EstimateBytes(int width, int height, std::uint64_t flakes,
                                     std::optional<std::uint64_t> spriteFragments, int hostBytesPerPixel);

void PrintTable(const BenchResult& result);
nlohmann::json ToJson(const BenchResult& result);

} // namespace bench::kit
