// The plain run comes first: every habit is judged against it. Frames run on
// the offline clock, so a habit's frames see the same times as the plain ones
// and any difference is the habit's.
#include "tools/check/Check.h"

#include "tools/check/CheckRows.h"
#include "tools/common/Count.h"
#include "tools/common/Load.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"
#include "tools/common/Printable.h"

#include "host/GlDebug.h"
#include "host/HeadlessContext.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace tools::check {

namespace {

struct CheckOptions {
    std::string path;
    std::string json;
    std::string onlyText;
    std::vector<std::string> only;
    int triggers = 3000;
};

struct Outcome {
    std::vector<Row> rows;
    std::vector<std::string> warnings;
};

bool Wanted(const CheckOptions& o, const std::string& name) {
    return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

// Names --only does not know, with the list it does.
bool OnlyKnown(const CheckOptions& o) {
    const std::vector<std::string> names = RowNames();
    for (const std::string& n : o.only) {
        if (std::find(names.begin(), names.end(), n) != names.end())
            continue;
        std::string list;
        for (const std::string& k : names)
            list += (list.empty() ? "" : ", ") + k;
        common::Complain("check: --only: no row named '" + common::Printable(n) + "'; rows: " + list);
        return false;
    }
    return true;
}

std::string PremultipliedWarning(const host::PluginInfo& info, const host::HabitRun& plain) {
    const bool below = info.apiMajor < 2 || (info.apiMajor == 2 && info.apiMinor < 3);
    if (!below || !LooksPremultiplied(plain.frames))
        return "";
    return "the plug-in reports FFGL " + std::to_string(info.apiMajor) + "." + std::to_string(info.apiMinor) +
           " and its output looks premultiplied (no colour above its alpha, some alpha between 0 and 1): "
           "hosts that treat output below 2.3 as straight colour, Resolume 7.4 and later among them, "
           "premultiply it again and darken its edges; report API 2.3 if the output is premultiplied";
}

Outcome RunRows(const host::Plugin& plugin, const CheckOptions& o, host::RunOptions& run,
                const host::HabitRun& plain) {
    Outcome out;
    for (Row& r : BaselineRows(plain))
        if (Wanted(o, r.name))
            out.rows.push_back(std::move(r));
    for (const host::HabitInfo& h : host::Habits()) {
        if (h.habit == host::Habit::Plain || !Wanted(o, h.name))
            continue;
        out.rows.push_back(HabitRow(plain, host::RunHabit(plugin, h.habit, run)));
    }
    return out;
}

void Print(const std::string& title, const Outcome& out) {
    std::printf("%s\n", title.c_str());
    long failed = 0;
    for (const Row& r : out.rows) {
        std::printf("  %-23s %s", r.name.c_str(), VerdictText(r.verdict));
        for (size_t i = 0; i < r.findings.size(); ++i)
            std::printf("%s%s", i == 0 ? ": " : "\n                            ",
                        common::Printable(r.findings[i]).c_str());
        std::printf("\n");
        failed += r.verdict == Verdict::Failed;
    }
    for (const std::string& w : out.warnings)
        std::printf("warning: %s\n", w.c_str());
    if (failed)
        std::printf("%ld of %zu rows failed\n", failed, out.rows.size());
    else
        std::printf("every row held (%zu rows)\n", out.rows.size());
}

nlohmann::json ToJson(const std::string& path, const host::PluginInfo& info, const Outcome& out) {
    nlohmann::json j;
    j["plugin"] = {{"path", path},
                   {"name", common::Printable(info.name)},
                   {"id", common::Printable(info.id)},
                   {"type", host::PluginTypeName(info.type)},
                   {"api", std::to_string(info.apiMajor) + "." + std::to_string(info.apiMinor)}};
    j["rows"] = nlohmann::json::array();
    bool held = true;
    for (const Row& r : out.rows) {
        nlohmann::json findings = nlohmann::json::array();
        for (const std::string& f : r.findings)
            findings.push_back(common::Printable(f));
        j["rows"].push_back(
            {{"name", r.name}, {"what", r.what}, {"result", VerdictText(r.verdict)}, {"findings", findings}});
        held = held && r.verdict != Verdict::Failed;
    }
    j["warnings"] = out.warnings;
    j["held"] = held;
    return j;
}

// Under a temporary name, renamed when complete; a rerun replaces the file.
bool WriteJson(const std::string& path, const nlohmann::json& j) {
    std::string error;
    std::optional<common::PendingFile> file = common::PendingFile::Begin(path, true, &error);
    if (file) {
        std::ofstream out(file->Temp());
        // A Linux file name need not be UTF-8: its stray bytes become U+FFFD,
        // as in info --json, rather than the whole report being lost.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        out.close();
        if (!out)
            error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        else if (file->Commit(&error))
            return true;
    }
    common::Complain("check: " + error);
    return false;
}

std::string Title(const std::string& path, const host::PluginInfo& info, const host::RunOptions& run) {
    return common::Printable(info.name) + " [" + common::Printable(info.id) + "], " +
           host::PluginTypeName(info.type) + ", FFGL " + std::to_string(info.apiMajor) + "." +
           std::to_string(info.apiMinor) + " (" + path + "): " + std::to_string(run.width) + "x" +
           std::to_string(run.height) + ", " + std::to_string(run.frames) + " frames per habit";
}

int Checked(const CheckOptions& o, const host::Plugin& plugin, const host::PluginInfo& info) {
    std::string error;
    std::unique_ptr<host::HeadlessContext> context = host::HeadlessContext::Create(&error);
    if (!context) {
        common::Complain("check: " + error);
        return common::ExitFailure;
    }
    host::EnableGlDebug();
    if (!common::StartOfflineClock(plugin.GetModule().LoadedFile(), common::OfflineStartNs, &error)) {
        common::Complain("check: " + error);
        return common::ExitFailure;
    }
    std::int64_t now = common::OfflineStartNs;
    host::RunOptions run;
    run.triggers = o.triggers;
    run.advanceClock = [&now](std::int64_t ns) { common::SetOfflineTime(now += ns); };
    run.context = context.get();
    run.makeContext = [](host::ContextProfile profile, std::string* why) -> std::unique_ptr<host::GlContext> {
        return host::HeadlessContext::Create(why, profile);
    };
    const host::HabitRun plain = host::RunHabit(plugin, host::Habit::Plain, run);
    if (plain.frame.empty()) {
        common::StopOfflineClock();
        common::Complain("check: " + o.path + ": the plug-in drew no frame for a conforming host" +
                         (plain.problems.empty() ? "" : ": " + plain.problems.front()));
        return common::ExitPluginFailed;
    }
    Outcome out = RunRows(plugin, o, run, plain);
    common::StopOfflineClock();
    const std::string warning = PremultipliedWarning(info, plain);
    if (!warning.empty())
        out.warnings.push_back(warning);
    Print(Title(o.path, info, run), out);
    if (!o.json.empty() && !WriteJson(o.json, ToJson(o.path, info, out)))
        return common::ExitFailure;
    for (const Row& r : out.rows)
        if (r.verdict == Verdict::Failed)
            return common::ExitCheckFailed;
    return common::ExitOk;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        parts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

int Run(CheckOptions& o) {
    if (!o.onlyText.empty())
        o.only = Split(o.onlyText);
    if (!OnlyKnown(o))
        return common::ExitUsage;
    int exitCode = common::ExitOk;
    common::Loaded loaded = common::LoadPlugin(o.path, &exitCode);
    if (!loaded.plugin)
        return exitCode;
    const std::optional<host::PluginInfo> info = loaded.plugin->GetInfo();
    if (!info || !loaded.plugin->Initialise()) {
        common::Complain("check: " + o.path + ": the plug-in refused to initialise");
        return common::ExitPluginFailed;
    }
    if (info->type != FF_SOURCE && info->type != FF_EFFECT) {
        loaded.plugin->Deinitialise();
        common::Complain("check: " + o.path + ": a " + host::PluginTypeName(info->type) +
                         " plug-in; check runs sources and effects");
        return common::ExitPluginFailed;
    }
    const int result = Checked(o, *loaded.plugin, *info);
    loaded.plugin->Deinitialise();
    return result;
}

} // namespace

common::Command AddCheck(CLI::App& parent) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App* app = parent.add_subcommand(
        "check", "Run the habits of real hosts on a source or effect plug-in, one row per habit: held, "
                 "failed with what was measured, or not applicable");
    app->add_option("PATH", options->path, "The plug-in library")->required();
    app->add_option("--json", options->json, "Also write the rows as JSON to FILE")->type_name("FILE");
    app->add_option("--only", options->onlyText, "Only these rows (names as printed, comma-separated)")
        ->type_name("NAME,...");
    app->add_option("--triggers", options->triggers,
                    "Instances made, drawn once and freed in the triggers row (default 3000)")
        ->type_name("N")
        ->transform(common::CountValue(1, 100000));
    app->footer("Exit codes: 0 every row held, 6 a row failed; 1, 2, 3, 4 and 5 as for every command.");
    return {app, [options] { return Run(*options); }};
}

} // namespace tools::check
