// PendingFile. Renaming within one folder is
// atomic, so the final name holds the old file or the complete new one.
#include "tools/common/OutputFile.h"

#include "tools/common/Process.h"

#include <cstring>
#include <system_error>

namespace tools::common {

namespace fs = std::filesystem;

std::optional<PendingFile> PendingFile::Begin(const fs::path& final, bool overwrite, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(final, ec);
    if (fs::is_directory(status)) {
        *error = final.string() + " is a folder, not a file name";
        return std::nullopt;
    }
    if (fs::exists(status) && !overwrite) {
        *error = final.string() + " already exists (--overwrite replaces it)";
        return std::nullopt;
    }
    if (final.filename().empty()) {
        // "sheet.png/": the name without its trailing slash is the likely intent.
        const fs::path meant = final.parent_path();
        *error = "'" + final.string() + "' names no file" +
                 (meant.filename().empty() ? "" : ": name it " + meant.string());
        return std::nullopt;
    }
    PendingFile file;
    file.final = final;
    const std::string stem = final.stem().string();
    file.temp = final.parent_path() /
                ("." + stem + ".partial-" + std::to_string(ProcessId()) + final.extension().string());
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
    : final(std::move(other.final)), temp(std::move(other.temp)), pending(other.pending) {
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
        pending = other.pending;
        other.pending = false;
    }
    return *this;
}

bool PendingFile::Commit(std::string* error) {
    std::error_code ec;
    fs::rename(temp, final, ec);
    if (ec) {
        *error = "cannot move " + temp.string() + " to " + final.string() + ": " + ec.message();
        return false;
    }
    pending = false;
    return true;
}

} // namespace tools::common
