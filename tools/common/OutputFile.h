// Files a command writes: each is written under a temporary name in its own
// folder and renamed over its final name only once complete, so an
// interrupted or failed run never leaves a half-written file that looks
// finished, and a replaced file stays whole until its successor is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tools::common {

class PendingFile {
  public:
    // Creates the temporary file beside final ("snow.mp4" ->
    // ".snow.partial-PID.mp4": hidden, and with the extension kept, since
    // ffmpeg picks the container from it), so that an unwritable folder is
    // found now, not after a long render. Fails with the reason when final
    // exists and !overwrite, when final names a folder, or when the temporary
    // file cannot be made. final is UTF-8, as every name in the tools.
    static std::optional<PendingFile> Begin(const std::string& final, bool overwrite, std::string* error);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& Temp() const { return temp; }
    const std::filesystem::path& Final() const { return final; }
    // Gives the temporary file its final name: over an older file only when
    // Begin was told to overwrite, else only when no file took that name
    // meanwhile (another run writing the same output). False with the reason.
    bool Commit(std::string* error);

  private:
    PendingFile() = default;
    std::filesystem::path final;
    std::filesystem::path temp;
    bool overwrite = false;
    bool pending = false;
};

// The platform's part (OutputFilePosix.cpp, OutputFileWin32.cpp).
namespace output {

// Creates file, failing when it exists; 0 or the errno.
int CreateNew(const std::filesystem::path& file);

enum class Claim {
    Done,        // from now holds what was at temp
    Taken,       // to exists; nothing moved
    Unsupported, // the file system cannot rename without replacing
    Failed,      // *error says why
};
// Renames from to to unless to exists, in one step.
Claim RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

} // namespace output

} // namespace tools::common
