#include "tools/common/FrameLoop.h"

#include "tools/common/Command.h"
#include "tools/common/Interrupt.h"
#include "tools/common/OfflineClock.h"
#include "tools/common/OutputFile.h"

namespace tools::common {

int RunFrames(RenderSession& session, const FrameCalls& calls, Progress& progress) {
    std::string error;
    for (std::int64_t n = 0; n < calls.count; ++n) {
        if (Interrupted())
            return InterruptExitCode();
        if (!session.Frame(calls.time(n), &error)) {
            // What the host's checks saw is often the cause (GL_OUT_OF_MEMORY).
            session.ReportProblems(true);
            return Fail(ExitPluginFailed, error + " (" + calls.name(n) + ")");
        }
        if (!session.ReportProblems(calls.strict))
            return ExitFailure;
        progress.Update(calls.done + n + 1);
        if (!calls.drawn(n, &error))
            return Fail(ExitFailure, error);
    }
    return ExitOk;
}

std::optional<std::vector<ParamValue>> SetValues(const RenderSession& session,
                                                 const std::vector<std::string>& sets, std::string* error) {
    std::vector<std::string> warnings;
    std::optional<std::vector<ParamValue>> values =
        ResolveParams(session.Description(), sets, error, &warnings);
    if (values)
        for (const std::string& w : warnings)
            Complain("warning: " + w);
    return values;
}

int EndRun(RenderSession& session, int exitCode, const std::string& error,
           const std::string& interruptedNote) {
    StopOfflineClock();
    session.Close();
    if (!error.empty())
        Complain(error);
    const std::string repeats = session.RepeatSummary();
    if (!repeats.empty())
        Complain(repeats);
    if (exitCode != ExitOk && Interrupted()) {
        Complain("interrupted: " + interruptedNote);
        return InterruptExitCode();
    }
    return exitCode;
}

} // namespace tools::common
