#include "support/Subprocess.h"

#include "host/Utf8Path.h"
#include "tools/common/OfflineClock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

using tools::common::Process;

namespace {

// A fresh file in the system's temporary folder (/tmp, or %TEMP%), named
// for this process and a count, so that parallel tests never share one.
std::string FreshFile(const std::string& kind) {
    static std::atomic<int> count{0};
    for (;;) {
        const std::filesystem::path name =
            std::filesystem::temp_directory_path() /
            ("zel-test-" + kind + "-" + std::to_string(tools::common::ProcessId()) + "-" +
             std::to_string(count++));
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) {
            std::ofstream(name, std::ios::binary);
            return host::Utf8Of(name);
        }
    }
}

} // namespace

Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env, bool ownGroup) {
    Child child;
    child.outName = FreshFile("out");
    child.errName = FreshFile("err");
    Process::Setup setup;
    setup.args = args;
    setup.env = env;
    setup.in = Process::Stream::Null;
    setup.out = Process::Stream::File;
    setup.outFile = child.outName;
    setup.err = Process::Stream::File;
    setup.errFile = child.errName;
    setup.ownGroup = ownGroup;
    std::string error;
    child.process = Process::Start(setup, &error);
    return child;
}

Finished Wait(Child& child, double timeoutSeconds) {
    Finished o;
    if (child.process) {
        const std::int64_t deadline = timeoutSeconds > 0 ? tools::common::RealMonotonicNs() +
                                                               static_cast<std::int64_t>(timeoutSeconds * 1e9)
                                                         : INT64_MAX;
        if (!child.process->Wait(deadline)) {
            o.timedOut = true;
            child.process->Kill();
        }
        const tools::common::ExitStatus status = child.process->Status();
        o.exitCode = !o.timedOut && status.exited ? status.code : -1;
        o.signal = o.timedOut ? 0 : status.signal;
        child.process.reset();
    }
    o.out = ReadFile(child.outName);
    o.err = ReadFile(child.errName);
    std::remove(child.outName.c_str());
    std::remove(child.errName.c_str());
    return o;
}

Outcome Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Child child = Start(args, env, false);
    return Wait(child);
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace testsupport
