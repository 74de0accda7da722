// Every time in the table is the median frame time (the call and its glFinish)
// with the quartiles beside it; ratios divide medians. The JSON keeps every
// spread of every clock, so nothing the table drops is lost.
#include "bench/kit/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench::kit {

namespace {

std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Three significant digits or so, whatever the magnitude.
std::string Ms(double ms) {
    const double a = std::abs(ms);
    return Fixed(ms, a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3);
}

std::string WithSpread(const Spread& s) {
    if (s.n == 0)
        return "-";
    return Ms(s.median) + " [" + Ms(s.q1) + "-" + Ms(s.q3) + "]";
}

std::string Ratio(double a, double b) {
    if (b <= 0 || a <= 0)
        return "-";
    const double r = a / b;
    return Fixed(r, r >= 100 ? 0 : r >= 10 ? 1 : 2);
}

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

std::string Megabytes(double bytes) {
    return Fixed(bytes / 1.0e6, bytes >= 1.0e8 ? 0 : 1);
}

nlohmann::json SpreadJson(const Spread& s) {
    return {{"n", s.n}, {"median", s.median}, {"q1", s.q1}, {"q3", s.q3}, {"min", s.min}, {"max", s.max}};
}

nlohmann::json CostJson(const CostSpread& c) {
    return {{"frame_ms", SpreadJson(c.frame)},
            {"call_ms", SpreadJson(c.call)},
            {"gpu_ms", SpreadJson(c.gpu)},
            {"cpu_ms", SpreadJson(c.cpu)}};
}

nlohmann::json RatiosJson(const std::map<std::string, double>& ratios) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : ratios)
        j[key] = value;
    return j;
}

nlohmann::json ReferenceJson(const ReferenceResult& ref) {
    return {{"width", ref.width},
            {"height", ref.height},
            {"empty", CostJson(ref.empty)},
            {"copy", CostJson(ref.copy)},
            {"thirteen_reads", CostJson(ref.thirteen)}};
}

std::string RatioOf(const std::map<std::string, double>& ratios, const char* key) {
    auto it = ratios.find(key);
    if (it == ratios.end())
        return "-";
    return Fixed(it->second, it->second >= 100 ? 0 : it->second >= 10 ? 1 : 2);
}

nlohmann::json KindJson(const KindResult& k, const ReferenceResult& ref) {
    nlohmann::json j = CostJson(k.cost);
    j["gl_calls_min"] = k.callsMin;
    j["gl_calls_max"] = k.callsMax;
    j["gl_calls_by_name"] = k.callsByName;
    j["point_vertices"] = k.points;
    if (k.samples)
        j["samples_passed"] = *k.samples;
    j["ratio_to_reference"] = RatiosJson(Ratios(k.cost.frame.median, ref));
    return j;
}

void PrintReferences(const BenchResult& r) {
    if (r.references.empty())
        return;
    std::printf("\nReference passes on the same context, into the same host framebuffer (frame ms)\n");
    std::printf("  %-11s %-22s %-22s %-22s\n", "size", "empty frame", "copy one texture",
                "13 reads per pixel");
    for (const ReferenceResult& ref : r.references)
        std::printf("  %-11s %-22s %-22s %-22s\n", Size(ref.width, ref.height).c_str(),
                    WithSpread(ref.empty.frame).c_str(), WithSpread(ref.copy.frame).c_str(),
                    WithSpread(ref.thirteen.frame).c_str());
}

void PrintFrames(const BenchResult& r) {
    if (r.configs.empty())
        return;
    std::printf(
        "\nFrames (frame ms: median [quartiles]; x copy and x 13 divide by the reference frames measured\n"
        "between this configuration's own runs)\n");
    std::printf("  %-30s %7s  %-22s %6s %6s  %-22s %6s %6s  %-9s %s\n", "configuration", "flakes",
                "composite-only frame", "x copy", "x 13", "step frame", "x copy", "x 13", "GL calls",
                "lookups");
    for (const ConfigResult& c : r.configs) {
        const double copy = c.reference.copy.frame.median;
        const double thirteen = c.reference.thirteen.frame.median;
        const std::string calls =
            std::to_string(c.composite.callsMax) + "/" + std::to_string(c.step.callsMax);
        std::printf(
            "  %-30s %7llu  %-22s %6s %6s  %-22s %6s %6s  %-9s %llu\n", c.label.c_str(),
            static_cast<unsigned long long>(c.step.points), WithSpread(c.composite.cost.frame).c_str(),
            Ratio(c.composite.cost.frame.median, copy).c_str(),
            Ratio(c.composite.cost.frame.median, thirteen).c_str(), WithSpread(c.step.cost.frame).c_str(),
            Ratio(c.step.cost.frame.median, copy).c_str(), Ratio(c.step.cost.frame.median, thirteen).c_str(),
            calls.c_str(), static_cast<unsigned long long>(c.lookupsAfterFirst));
    }
    std::printf("\nThe same frames by clock (median ms: composite-only / step)\n");
    std::printf("  %-30s %-17s %-17s %-17s %s\n", "configuration", "call returns", "GL_TIME_ELAPSED",
                "CPU, all threads", "first frame");
    for (const ConfigResult& c : r.configs) {
        auto pair = [](const Spread& a, const Spread& b) { return Ms(a.median) + " / " + Ms(b.median); };
        std::printf("  %-30s %-17s %-17s %-17s %s\n", c.label.c_str(),
                    pair(c.composite.cost.call, c.step.cost.call).c_str(),
                    pair(c.composite.cost.gpu, c.step.cost.gpu).c_str(),
                    pair(c.composite.cost.cpu, c.step.cost.cpu).c_str(), Ms(c.firstFrameMs).c_str());
    }
}

void PrintBytes(const BenchResult& r) {
    if (r.configs.empty())
        return;
    std::printf(
        "\nBytes each pass must move per frame (MB read / written, estimated from sizes and counts)\n");
    for (const ConfigResult& c : r.configs) {
        if (c.group != "looks" && c.group != "max")
            continue;
        std::string line;
        for (const PassBytes& b : c.bytes)
            line += "  " + b.pass + " " + Megabytes(b.read) + "/" + Megabytes(b.written);
        std::printf("  %-30s%s\n", c.label.c_str(), line.c_str());
    }
}

void PrintGrowth(const BenchResult& r) {
    if (r.growth.empty())
        return;
    std::printf("\nGrowth (least squares over frame ms)\n");
    for (const GrowthFit& g : r.growth) {
        if (!g.line.valid) {
            std::printf("  %-58s no fit (too few points)\n", g.name.c_str());
            continue;
        }
        const bool flakes = g.x == "flakes";
        const double scale = flakes ? 1000.0 : 1.0e6;
        std::printf("  %-58s %8.4f ms per %s, intercept %8.3f ms, r2 %.3f, %zu points\n", g.name.c_str(),
                    g.line.slope * scale, flakes ? "1000 flakes" : "megapixel", g.line.intercept, g.line.r2,
                    g.xs.size());
    }
}

void PrintPasses(const BenchResult& r) {
    if (r.passes.empty())
        return;
    std::printf(
        "\nPasses, isolated (frame ms: the pass and its glFinish; x copy and x 13 divide by the reference\n"
        "frames measured between this configuration's passes; GB/s from the bytes the pass must move)\n");
    std::printf("  %-30s %-22s %-22s %6s %6s %5s %9s %9s %7s\n", "configuration", "pass", "time", "x copy",
                "x 13", "calls", "MB read", "MB writ.", "GB/s");
    std::string last;
    for (const PassResult& p : r.passes) {
        const double ms = p.cost.frame.median;
        const double s = ms / 1000.0;
        const bool moves = p.bytesRead + p.bytesWritten > 0;
        const std::string rate = s > 0 && moves ? Fixed((p.bytesRead + p.bytesWritten) / s / 1.0e9, 2) : "";
        std::printf("  %-30s %-22s %-22s %6s %6s %5llu %9s %9s %7s\n",
                    p.config == last ? "" : p.config.c_str(), p.pass.c_str(),
                    WithSpread(p.cost.frame).c_str(), RatioOf(p.ratios, "copy").c_str(),
                    RatioOf(p.ratios, "thirteen_reads").c_str(), static_cast<unsigned long long>(p.glCalls),
                    moves ? Megabytes(p.bytesRead).c_str() : "",
                    moves ? Megabytes(p.bytesWritten).c_str() : "", rate.c_str());
        last = p.config;
    }
}

} // namespace

CostSpread SummariseCosts(const std::vector<FrameCost>& costs) {
    std::vector<double> frame, call, gpu, cpu;
    for (const FrameCost& c : costs) {
        frame.push_back(c.frameMs);
        call.push_back(c.callMs);
        gpu.push_back(c.gpuMs);
        cpu.push_back(c.cpuMs);
    }
    return {Summarise(frame), Summarise(call), Summarise(gpu), Summarise(cpu)};
}

void ReferenceSamples::Add(const ReferenceSamples& other) {
    empty.insert(empty.end(), other.empty.begin(), other.empty.end());
    copy.insert(copy.end(), other.copy.begin(), other.copy.end());
    thirteen.insert(thirteen.end(), other.thirteen.begin(), other.thirteen.end());
}

ReferenceResult ReferenceSamples::Result(int width, int height) const {
    ReferenceResult ref;
    ref.width = width;
    ref.height = height;
    ref.empty = SummariseCosts(empty);
    ref.copy = SummariseCosts(copy);
    ref.thirteen = SummariseCosts(thirteen);
    return ref;
}

std::map<std::string, double> Ratios(double ms, const ReferenceResult& ref) {
    std::map<std::string, double> out;
    auto put = [&](const char* key, const CostSpread& c) {
        if (ms > 0 && c.frame.n > 0 && c.frame.median > 0)
            out[key] = ms / c.frame.median;
    };
    put("empty", ref.empty);
    put("copy", ref.copy);
    put("thirteen_reads", ref.thirteen);
    return out;
}

ReferenceSamples& PoolAt(ReferencePool& pool, int width, int height) {
    for (auto& [size, samples] : pool)
        if (size == std::pair{width, height})
            return samples;
    pool.push_back({{width, height}, {}});
    return pool.back().second;
}

void PoolReferences(BenchResult& result, const ReferencePool& bySize) {
    for (const auto& [size, samples] : bySize)
        result.references.push_back(samples.Result(size.first, size.second));
}

const ReferenceResult* FindReference(const BenchResult& result, int width, int height) {
    for (const ReferenceResult& ref : result.references)
        if (ref.width == width && ref.height == height)
            return &ref;
    return nullptr;
}

std::vector<PassBytes> EstimateBytes(int width, int height, std::uint64_t flakes,
                                     std::optional<std::uint64_t> spriteFragments, int hostBytesPerPixel) {
    const double pixels = static_cast<double>(width) * height;
    constexpr double Half4 = 8;   // RGBA16F texel
    constexpr double Float4 = 16; // RGBA32F texel
    std::vector<PassBytes> out;
    if (flakes > 0) {
        // Whole rows of 512 texels are processed, inactive ones copied.
        const double texels = static_cast<double>((flakes + 511) / 512 * 512);
        out.push_back({"simulation", texels * 2 * Float4, texels * 2 * Float4});
    }
    out.push_back({"clear", 0, pixels * Half4});
    if (flakes > 0) {
        const double blended = spriteFragments ? static_cast<double>(*spriteFragments) : 0;
        out.push_back(
            {"sprites", static_cast<double>(flakes) * 2 * Float4 + blended * Half4, blended * Half4});
    }
    double mipRead = 0, mipWritten = 0;
    for (int w = width, h = height; w > 1 || h > 1;) {
        mipRead += static_cast<double>(w) * h * Half4;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        mipWritten += static_cast<double>(w) * h * Half4;
    }
    out.push_back({"mips", mipRead, mipWritten});
    out.push_back({"composite", pixels * 13 * Half4, pixels * hostBytesPerPixel});
    return out;
}

void PrintStartup(const BenchResult& r) {
    if (r.startup.empty())
        return;
    std::printf("\nStart-up at %dx%d, ms until glFinish (median, q1..q3, max)\n", r.startupWidth,
                r.startupHeight);
    for (const StartupRow& row : r.startup)
        std::printf("  %-46s %9.2f  %9.2f..%-9.2f %9.2f\n", row.step.c_str(), row.ms.median, row.ms.q1,
                    row.ms.q3, row.ms.max);
}

void PrintCadence(const BenchResult& r) {
    if (r.cadence.empty())
        return;
    std::printf(
        "\nCadence at 60 Hz with uniform jitter: frames that repeat the previous picture (no step)\n");
    for (const CadenceRow& row : r.cadence)
        std::printf("  +-%.1f ms  %5d of %5d frames  %5.1f %%\n", row.jitterMs, row.repeats, row.frames,
                    row.frames ? 100.0 * row.repeats / row.frames : 0.0);
}

void PrintTable(const BenchResult& r) {
    std::printf("bench: %s\n", r.plugin.c_str());
    std::printf("  renderer %s; %d cores; llvmpipe threads %s; mode %s\n", r.renderer.c_str(), r.cores,
                r.lpThreads.c_str(), r.mode.c_str());
    const std::string frames =
        r.frames > 0 ? std::to_string(r.frames) : std::string("2 to 5 (about a second)");
    std::printf(
        "  %d runs of %s frames of each kind per configuration, after %d warm-up frames of each kind;\n"
        "  composite-only frames hold the plug-in's clock, step frames advance it 1/60 s (%s)\n",
        r.runs, frames.c_str(), r.warmup, r.offlineClock ? "offline clock" : "NO offline clock: real time");
    if (!r.coreCallsCounted)
        std::printf("  GL 1.x calls of the plug-in are NOT counted (the executable does not export them)\n");
    PrintReferences(r);
    PrintFrames(r);
    PrintBytes(r);
    PrintGrowth(r);
    PrintPasses(r);
    PrintStartup(r);
    PrintCadence(r);
    if (!r.notes.empty()) {
        std::printf("\nNotes\n");
        for (const std::string& n : r.notes)
            std::printf("  %s\n", n.c_str());
    }
    std::vector<std::string> warnings = r.warnings;
    for (const ConfigResult& c : r.configs)
        for (const std::string& w : c.warnings)
            warnings.push_back(c.label + ": " + w);
    if (!warnings.empty()) {
        std::printf("\nWarnings\n");
        for (const std::string& w : warnings)
            std::printf("  %s\n", w.c_str());
    }
}

nlohmann::json ToJson(const BenchResult& r) {
    nlohmann::json j;
    j["plugin"] = r.plugin;
    j["renderer"] = r.renderer;
    j["mode"] = r.mode;
    j["cores"] = r.cores;
    j["llvmpipe_threads"] = r.lpThreads;
    j["runs"] = r.runs;
    j["frames_per_run"] = r.frames;
    j["warmup_frames"] = r.warmup;
    j["core_calls_counted"] = r.coreCallsCounted;
    j["offline_clock"] = r.offlineClock;
    j["units"] =
        "milliseconds; frame_ms = the call and glFinish, call_ms = until the call returned, gpu_ms = "
        "GL_TIME_ELAPSED, cpu_ms = CPU time of all threads";
    j["references"] = nlohmann::json::array();
    for (const ReferenceResult& ref : r.references)
        j["references"].push_back(ReferenceJson(ref));
    j["configs"] = nlohmann::json::array();
    for (const ConfigResult& c : r.configs) {
        const ReferenceResult& ref = c.reference;
        nlohmann::json cj = {{"label", c.label},
                             {"group", c.group},
                             {"look", c.look},
                             {"width", c.width},
                             {"height", c.height},
                             {"flakes", c.step.points},
                             {"composite_only", KindJson(c.composite, ref)},
                             {"step", KindJson(c.step, ref)},
                             {"reference", ReferenceJson(c.reference)},
                             {"first_frame_ms", c.firstFrameMs},
                             {"first_frame_gl_calls", c.firstFrameCalls},
                             {"uniform_lookups_after_first_frame", c.lookupsAfterFirst},
                             {"warnings", c.warnings}};
        cj["amount"] = c.amount ? nlohmann::json(*c.amount) : nlohmann::json();
        nlohmann::json bytes = nlohmann::json::array();
        for (const PassBytes& b : c.bytes)
            bytes.push_back({{"pass", b.pass}, {"read", b.read}, {"written", b.written}});
        cj["bytes"] = bytes;
        j["configs"].push_back(cj);
    }
    j["growth"] = nlohmann::json::array();
    for (const GrowthFit& g : r.growth)
        j["growth"].push_back({{"name", g.name},
                               {"x", g.x},
                               {"points", {{"x", g.xs}, {"frame_ms", g.ms}}},
                               {"valid", g.line.valid},
                               {"slope_ms_per_unit", g.line.slope},
                               {"intercept_ms", g.line.intercept},
                               {"r2", g.line.r2}});
    j["passes"] = nlohmann::json::array();
    for (const PassResult& p : r.passes) {
        nlohmann::json pj = CostJson(p.cost);
        pj["config"] = p.config;
        pj["group"] = p.group;
        pj["width"] = p.width;
        pj["height"] = p.height;
        pj["flakes"] = p.flakes;
        pj["pass"] = p.pass;
        pj["gl_calls"] = p.glCalls;
        pj["gl_calls_by_name"] = p.callsByName;
        pj["ratio_to_reference"] = RatiosJson(p.ratios);
        pj["bytes_read"] = p.bytesRead;
        pj["bytes_written"] = p.bytesWritten;
        j["passes"].push_back(pj);
    }
    j["startup"] = {
        {"width", r.startupWidth}, {"height", r.startupHeight}, {"steps", nlohmann::json::array()}};
    for (const StartupRow& row : r.startup)
        j["startup"]["steps"].push_back({{"step", row.step}, {"ms", SpreadJson(row.ms)}});
    j["cadence"] = nlohmann::json::array();
    for (const CadenceRow& row : r.cadence)
        j["cadence"].push_back(
            {{"jitter_ms", row.jitterMs}, {"frames", row.frames}, {"repeats", row.repeats}});
    j["notes"] = r.notes;
    j["warnings"] = r.warnings;
    return j;
}

void AddFits(BenchResult& r, const std::string& name, const std::string& x, const std::vector<double>& xs,
             const std::vector<double>& frameMs, const std::vector<double>& cpuMs) {
    r.growth.push_back({name, x, xs, frameMs, FitLine(xs, frameMs)});
    r.growth.push_back({name + ", CPU time", x, xs, cpuMs, FitLine(xs, cpuMs)});
}

} // namespace bench::kit
