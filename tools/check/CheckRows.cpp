// Lines are told apart without their numbers ("texture 7 never deleted" is the
// same leak as "texture 9 never deleted" in another run), so a plain run's
// fault seen again under a habit is not that habit's.
#include "tools/check/CheckRows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace tools::check {

namespace {

constexpr size_t MaxFindings = 4;

const char* const StateRow = "default-state";
const char* const ErrorsRow = "gl-errors";
const char* const ObjectsRow = "gl-objects";

// Also without the name of the instance that saw it (a thumbnail, a
// triggered instance, a thread's): the fault is the same.
std::string WithoutNumbers(const std::string& line) {
    std::string key;
    for (char c : line)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            key += c;
    for (const char* who : {"thumbnail: ", "trigger: ", "thread : "})
        if (key.rfind(who, 0) == 0)
            return key.substr(std::char_traits<char>::length(who));
    return key;
}

bool IsError(const std::string& line) {
    return line.find("GL error") != std::string::npos;
}

void Add(Row& row, const std::string& finding) {
    row.verdict = Verdict::Failed;
    if (row.findings.size() < MaxFindings)
        row.findings.push_back(finding);
    else if (row.findings.size() == MaxFindings)
        row.findings.push_back("and more");
}

// What lines has that plain has not, told apart without numbers.
std::vector<std::string> Added(const std::vector<std::string>& plain, const std::vector<std::string>& lines) {
    std::set<std::string> seen;
    for (const std::string& p : plain)
        seen.insert(WithoutNumbers(p));
    std::vector<std::string> added;
    for (const std::string& l : lines)
        if (seen.insert(WithoutNumbers(l)).second)
            added.push_back(l);
    return added;
}

long Lit(const std::vector<std::uint8_t>& rgba) {
    long lit = 0;
    for (size_t i = 3; i < rgba.size(); i += 4)
        lit += rgba[i] > 0;
    return lit;
}

// Channels first..last of every pixel that differ by more than 1.
void CompareChannels(Row& row, const std::vector<std::uint8_t>& plain, const std::vector<std::uint8_t>& frame,
                     int first, int last, const char* which) {
    long differ = 0;
    int largest = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const int channel = static_cast<int>(i % 4);
        if (channel < first || channel > last)
            continue;
        const int delta = std::abs(static_cast<int>(frame[i]) - static_cast<int>(plain[i]));
        differ += delta > 1;
        largest = std::max(largest, delta);
    }
    if (differ)
        Add(row, std::string(which) + ": " + std::to_string(differ) + " of " +
                     std::to_string(frame.size() / 4 * static_cast<size_t>(last - first + 1)) +
                     " values differ from the plain frame by more than 1 (largest " +
                     std::to_string(largest) + "); lit pixels " + std::to_string(Lit(frame)) + ", plain " +
                     std::to_string(Lit(plain)));
}

void CompareFrames(Row& row, const host::HabitRun& plain, const host::HabitRun& run) {
    const host::FrameRule rule = host::InfoOf(run.habit).rule;
    if (rule == host::FrameRule::Any)
        return;
    if (run.frame.size() != plain.frame.size() || run.frame.empty()) {
        Add(row, "no frame to compare with the plain one");
        return;
    }
    if (rule == host::FrameRule::Same)
        CompareChannels(row, plain.frame, run.frame, 0, 3, "RGBA");
    else if (rule == host::FrameRule::SameAlpha)
        CompareChannels(row, plain.frame, run.frame, 3, 3, "alpha");
    else
        CompareChannels(row, plain.frame, run.frame, 0, 2, "RGB");
}

} // namespace

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Held:
        return "held";
    case Verdict::Failed:
        return "failed";
    case Verdict::NotApplicable:
        return "not applicable";
    }
    return "?";
}

std::vector<std::string> RowNames() {
    std::vector<std::string> names = {StateRow, ErrorsRow, ObjectsRow};
    for (const host::HabitInfo& h : host::Habits())
        if (h.habit != host::Habit::Plain)
            names.push_back(h.name);
    return names;
}

std::vector<Row> BaselineRows(const host::HabitRun& plain) {
    Row state{StateRow, "a conforming host's GL state comes back as found", Verdict::Held, {}};
    Row errors{ErrorsRow, "no GL error in any call", Verdict::Held, {}};
    Row objects{ObjectsRow, "every GL object made is freed by DeinstantiateGL", Verdict::Held, {}};
    for (const std::string& p : plain.problems)
        Add(IsError(p) ? errors : state, p);
    for (const std::string& l : plain.leaks)
        Add(objects, l);
    if (plain.outside)
        Add(state, "changed " + std::to_string(plain.outside) + " pixels outside its viewport");
    return {state, errors, objects};
}

Row HabitRow(const host::HabitRun& plain, const host::HabitRun& run) {
    const host::HabitInfo& info = host::InfoOf(run.habit);
    Row row{info.name, info.what, Verdict::Held, {}};
    if (!run.notApplicable.empty()) {
        row.verdict = Verdict::NotApplicable;
        row.findings.push_back(run.notApplicable);
        return row;
    }
    for (const std::string& p : Added(plain.problems, run.problems))
        Add(row, p);
    for (const std::string& l : Added(plain.leaks, run.leaks))
        Add(row, l);
    if (run.outside > plain.outside)
        Add(row, "changed " + std::to_string(run.outside) + " pixels outside its viewport");
    CompareFrames(row, plain, run);
    return row;
}

bool LooksPremultiplied(const std::vector<std::vector<std::uint8_t>>& frames) {
    bool partial = false;
    for (const std::vector<std::uint8_t>& f : frames)
        for (size_t i = 0; i + 3 < f.size(); i += 4) {
            const std::uint8_t a = f[i + 3];
            if (f[i] > a || f[i + 1] > a || f[i + 2] > a)
                return false;
            partial = partial || (a > 0 && a < 255);
        }
    return partial;
}

} // namespace tools::check
