// Files a command writes: each is written under a temporary name in its own
// folder and renamed over its final name only once complete, so an
// interrupted or failed run never leaves a half-written file that looks
// finished. Also the interrupt flag the writing loops poll.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tools::common {

class PendingFile {
  public:
    // Picks the temporary name beside final ("snow.mp4" -> ".snow.partial-PID.mp4":
    // hidden, and with the extension kept, since ffmpeg picks the container
    // from it). Fails with the reason when final exists and !overwrite, or when
    // final names a folder.
    static std::optional<PendingFile> Begin(const std::filesystem::path& final, bool overwrite,
                                            std::string* error);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& Temp() const { return temp; }
    const std::filesystem::path& Final() const { return final; }
    // Renames the temporary file over the final name; false with the reason.
    bool Commit(std::string* error);

  private:
    PendingFile() = default;
    std::filesystem::path final;
    std::filesystem::path temp;
    bool pending = false;
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT set a flag instead of killing
// the process, so a command can stop, remove its temporary files and exit
// 128 + the signal; one ignored at start is left ignored. Installed without
// SA_RESTART: a blocking write or wait returns with EINTR.
void InstallInterruptHandlers();
// At start: SIGCHLD back to its default, so that children's exit statuses
// can be waited for whatever the parent process left ignored.
void ResetInheritedSignals();
// The handler it installs (InterruptHandlers.cpp, InterruptHandlersWin32.cpp).
extern "C" void OnInterrupt(int signal);
bool Interrupted();
// 128 + the signal that came (130 after SIGINT, 143 after SIGTERM), 0 when none came.
int InterruptExitCode();

} // namespace tools::common
