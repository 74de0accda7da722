// Windows: this process only. The Windows build writes PNG frames and starts
// no child (there is no Windows ffmpeg here to test one with), so Start
// refuses and the rest has nothing to act on.
#include "tools/common/Process.h"

#include <cstdio>
#include <io.h>
#include <process.h>

namespace tools::common {

long ProcessId() {
    return static_cast<long>(_getpid());
}

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

std::string FindOnPath(const std::string&) {
    return {};
}

std::unique_ptr<Process> Process::Start(const Setup& setup, std::string* error) {
    *error = "cannot start " + (setup.args.empty() ? std::string() : setup.args[0]) +
             ": this build of ffgl-host starts no other program";
    return nullptr;
}

Process::~Process() = default;

Process::Sent Process::Send(const void*, std::size_t, std::int64_t) {
    return Sent::Closed;
}

void Process::CloseInput() {}

std::string Process::Output() {
    return {};
}

bool Process::Wait(std::int64_t) {
    return true;
}

void Process::Stop() {}

void Process::Kill() {}

void Process::Signal(int) {}

void Process::Drain() {}

std::string SignalName(int signal) {
    return "signal " + std::to_string(signal);
}

ExitStatus Process::Status() const {
    return {};
}

} // namespace tools::common
