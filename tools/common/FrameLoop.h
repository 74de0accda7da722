// The frame loop `render` and `gallery` share: for each plug-in call its
// time, one frame, what the host's checks saw, the progress bar, and what the
// command does with the frame; and the end of a run, the same for both.
#pragma once

#include "tools/common/ParamArgs.h"
#include "tools/common/Progress.h"
#include "tools/common/RenderSession.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools::common {

struct FrameCalls {
    std::int64_t count = 0;
    // Sets (or waits for) the clock of call n; returns the seconds given to
    // plug-ins that take the host's time.
    std::function<double(std::int64_t n)> time;
    // Where a failing call was, for its message ("frame 12").
    std::function<std::string(std::int64_t n)> name;
    // After call n is drawn: the command keeps or writes it; false with the reason.
    std::function<bool(std::int64_t n, std::string* error)> drawn;
    bool strict = false;
    // Calls drawn before these, for the progress bar.
    std::int64_t done = 0;
};

// ExitOk once every call is drawn, InterruptExitCode() when a signal stops
// the loop, or the exit code of a failure, its reason printed.
int RunFrames(RenderSession& session, const FrameCalls& calls, Progress& progress);

// The --set values for this plug-in, their warnings printed; none with the
// reason in *error.
std::optional<std::vector<ParamValue>> SetValues(const RenderSession& session,
                                                 const std::vector<std::string>& sets, std::string* error);

// The end of a run, whatever came of it: the offline clock stopped, the
// session closed, error (when not empty) and the unprinted repeats said, and
// an interruption reported with its note. Returns the exit code.
int EndRun(RenderSession& session, int exitCode, const std::string& error,
           const std::string& interruptedNote);

} // namespace tools::common
