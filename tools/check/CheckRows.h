// The rows of ffgl-host check, judged from the runs of the host's habits
// (host/HostHabits.h). A fault that shows with a conforming host is reported
// once, on one of the first three rows (state given back, GL errors, GL
// objects); each habit's row reports only what that habit adds to the plain
// run, so one fault fails one row. Pure: no GL.
#pragma once

#include "host/HostHabits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools::check {

enum class Verdict { Held, Failed, NotApplicable };

struct Row {
    std::string name;
    std::string what;
    Verdict verdict = Verdict::Held;
    // What was measured when it failed, or why it does not apply.
    std::vector<std::string> findings;
};

// "held", "failed", "not applicable".
const char* VerdictText(Verdict verdict);

// The names of the first three rows, then every habit's but the plain one,
// in the order they print.
std::vector<std::string> RowNames();

// The three rows of the plain run: state, errors, objects.
std::vector<Row> BaselineRows(const host::HabitRun& plain);

// One habit's row against the plain run.
Row HabitRow(const host::HabitRun& plain, const host::HabitRun& run);

// Straight colour has pixels whose colour is above their alpha; a frame with
// none over every frame, and some alpha strictly between 0 and 1, looks
// premultiplied.
bool LooksPremultiplied(const std::vector<std::vector<std::uint8_t>>& frames);

} // namespace tools::check
