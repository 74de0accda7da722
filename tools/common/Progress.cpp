// Carriage return and clear-to-end-of-line redraw the bar in place.
#include "tools/common/Progress.h"

#include "tools/common/OfflineClock.h"
#include "tools/common/Process.h"

#include <cstdio>

namespace tools::common {

Progress::Progress(std::int64_t total, const std::string& label)
    : total(total), label(label), enabled(StderrIsTerminal()), startNs(common::RealMonotonicNs()) {}

std::string Progress::Bar(std::int64_t done, std::int64_t total, int width) {
    const std::int64_t filled = total > 0 ? done * width / total : width;
    std::string bar = "[";
    for (int i = 0; i < width; ++i)
        bar += i < filled ? '#' : '-';
    bar += "] " + std::to_string(done) + "/" + std::to_string(total);
    return bar;
}

void Progress::Update(std::int64_t done) {
    if (!enabled)
        return;
    const std::int64_t now = common::RealMonotonicNs();
    if (done < total && now - lastNs < 100000000)
        return;
    lastNs = now;
    const double seconds = static_cast<double>(now - startNs) / 1e9;
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::fprintf(stderr, "\r%s %s  %.1f fps\033[K", label.c_str(), Bar(done, total, 30).c_str(), rate);
    std::fflush(stderr);
    drawn = true;
}

void Progress::Finish() {
    if (drawn)
        std::fprintf(stderr, "\n");
    drawn = false;
}

} // namespace tools::common
