#include "support/Subprocess.h"

#include "tools/common/OfflineClock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

using tools::common::Process;

Child Start(const std::vector<std::string>& args, const std::vector<std::string>& env, bool ownGroup) {
    Child child;
    char outName[] = "/tmp/zel-test-out-XXXXXX";
    char errName[] = "/tmp/zel-test-err-XXXXXX";
    close(mkstemp(outName));
    close(mkstemp(errName));
    child.outName = outName;
    child.errName = errName;
    Process::Setup setup;
    setup.args = args;
    setup.env = env;
    setup.in = Process::Stream::Null;
    setup.out = Process::Stream::File;
    setup.outFile = outName;
    setup.err = Process::Stream::File;
    setup.errFile = errName;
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
