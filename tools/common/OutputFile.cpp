// PendingFile. Renaming within one folder is atomic, so the final name holds
// the old file or the complete new one; without --overwrite the final name is
// claimed in the same step, so that of two runs writing one output the second
// fails instead of silently replacing the first.
#include "tools/common/OutputFile.h"

#include "host/Utf8Path.h"
#include "tools/common/Process.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tools::common {

namespace fs = std::filesystem;

namespace {

// Name, then "-2", "-3" ... when a run of an earlier process of our id left one.
constexpr int TempAttempts = 100;

fs::path TempName(const fs::path& final, int attempt) {
    const std::string tag = std::to_string(ProcessId()) + (attempt > 1 ? "-" + std::to_string(attempt) : "");
    return final.parent_path() / host::PathOf("." + host::Utf8Of(final.stem()) + ".partial-" + tag +
                                              host::Utf8Of(final.extension()));
}

std::string Appeared(const fs::path& final) {
    return host::Utf8Of(final) +
           " appeared while this run wrote it (another run?): that file is kept and this " +
           "output is not (--overwrite replaces it)";
}

// For file systems that cannot rename without replacing: a lock file beside
// final, made exclusively, held while final is checked and taken.
bool ClaimWithLock(const fs::path& temp, const fs::path& final, std::string* error) {
    const fs::path lock = final.parent_path() / host::PathOf("." + host::Utf8Of(final.filename()) + ".lock");
    const int made = output::CreateNew(lock);
    if (made == EEXIST) {
        *error = "another run is finishing " + host::Utf8Of(final) + " (its lock file " + host::Utf8Of(lock) +
                 " exists; remove it if no run is)";
        return false;
    }
    if (made != 0) {
        *error = "cannot make the lock file " + host::Utf8Of(lock) + ": " + std::strerror(made);
        return false;
    }
    std::error_code ec;
    bool ok = false;
    if (fs::exists(fs::symlink_status(final, ec)))
        *error = Appeared(final);
    else if (fs::rename(temp, final, ec); ec)
        *error = "cannot move " + host::Utf8Of(temp) + " to " + host::Utf8Of(final) + ": " + ec.message();
    else
        ok = true;
    fs::remove(lock, ec);
    return ok;
}

} // namespace

std::optional<PendingFile> PendingFile::Begin(const std::string& finalName, bool overwrite,
                                              std::string* error) {
    const fs::path final = host::PathOf(finalName);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(final, ec);
    if (fs::is_directory(status)) {
        *error = host::Utf8Of(final) + " is a folder, not a file name";
        return std::nullopt;
    }
    if (fs::exists(status) && !overwrite) {
        *error = host::Utf8Of(final) + " already exists (--overwrite replaces it)";
        return std::nullopt;
    }
    if (final.filename().empty()) {
        // "sheet.png/": the name without its trailing slash is the likely intent.
        const fs::path meant = final.parent_path();
        *error = "'" + host::Utf8Of(final) + "' names no file" +
                 (meant.filename().empty() ? "" : ": name it " + host::Utf8Of(meant));
        return std::nullopt;
    }
    PendingFile file;
    file.final = final;
    file.overwrite = overwrite;
    int made = EEXIST;
    for (int attempt = 1; attempt <= TempAttempts && made == EEXIST; ++attempt)
        made = output::CreateNew(file.temp = TempName(final, attempt));
    if (made != 0) {
        *error = "cannot write " + host::Utf8Of(final) + ": " + std::strerror(made);
        return std::nullopt;
    }
    file.pending = true;
    return file;
}

PendingFile::~PendingFile() {
    if (pending) {
        std::error_code ec;
        fs::remove(temp, ec);
    }
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : final(std::move(other.final)), temp(std::move(other.temp)), overwrite(other.overwrite),
      pending(other.pending) {
    other.pending = false;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        if (pending) {
            std::error_code ec;
            fs::remove(temp, ec);
        }
        final = std::move(other.final);
        temp = std::move(other.temp);
        overwrite = other.overwrite;
        pending = other.pending;
        other.pending = false;
    }
    return *this;
}

bool PendingFile::Commit(std::string* error) {
    if (!pending) {
        *error = "internal: " + host::Utf8Of(final) + " was already committed or given up";
        return false;
    }
    if (overwrite) {
        std::error_code ec;
        fs::rename(temp, final, ec);
        if (ec) {
            *error = "cannot move " + host::Utf8Of(temp) + " to " + host::Utf8Of(final) + ": " + ec.message();
            return false;
        }
        pending = false;
        return true;
    }
    std::string why;
    switch (output::RenameNoReplace(temp, final, &why)) {
    case output::Claim::Done:
        pending = false;
        return true;
    case output::Claim::Taken:
        *error = Appeared(final);
        return false;
    case output::Claim::Unsupported:
        if (!ClaimWithLock(temp, final, error))
            return false;
        pending = false;
        return true;
    case output::Claim::Failed:
        break;
    }
    *error = "cannot move " + host::Utf8Of(temp) + " to " + host::Utf8Of(final) + ": " + why;
    return false;
}

} // namespace tools::common
