// A one-line progress bar on stderr, drawn only when stderr is a terminal so
// that logs and pipes stay clean. Times itself with the real clock.
#pragma once

#include <cstdint>
#include <string>

namespace tools::common {

class Progress {
  public:
    Progress(std::int64_t total, const std::string& label);
    // At most about ten redraws a second, and always the last one.
    void Update(std::int64_t done);
    // Ends the line if anything was drawn.
    void Finish();

    // "[#####-----]  50/100": the bar and the counts, width characters of bar.
    static std::string Bar(std::int64_t done, std::int64_t total, int width);

  private:
    std::int64_t total;
    std::string label;
    bool enabled;
    bool drawn = false;
    std::int64_t startNs;
    std::int64_t lastNs = 0;
};

} // namespace tools::common
