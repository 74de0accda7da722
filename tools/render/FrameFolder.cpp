// Checked before the plug-in is loaded, so that a refused folder costs nothing.
#include "tools/render/FrameFolder.h"

#include "host/Utf8Path.h"
#include "tools/common/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

namespace tools::render {

namespace fs = std::filesystem;

std::string FrameName(std::int64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(n));
    return name;
}

bool IsFrameName(const std::string& name) {
    const std::string head = "frame-";
    const std::string tail = ".png";
    if (name.size() < head.size() + 5 + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

std::optional<FrameFolder> FrameFolder::Prepare(const std::string& name, bool overwrite, std::string* error) {
    const fs::path dir = host::PathOf(name);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot make the output folder " + host::Utf8Of(dir) + ": " +
                 (ec ? ec.message() : std::string("a file of that name is in the way"));
        return std::nullopt;
    }
    FrameFolder folder;
    folder.dir = dir;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (IsFrameName(host::Utf8Of(it->path().filename())))
            folder.old.push_back(it->path());
    if (ec) {
        *error = "cannot read the output folder " + host::Utf8Of(dir) + ": " + ec.message();
        return std::nullopt;
    }
    if (!folder.old.empty() && !overwrite) {
        *error = host::Utf8Of(dir) + " already holds " + std::to_string(folder.old.size()) +
                 " frame(s) of another render (--overwrite replaces them once the new ones are all written)";
        return std::nullopt;
    }
    return folder;
}

bool FrameFolder::Write(std::int64_t n, const host::Image& picture, std::string* error) {
    // The folder held no frames when the render began: one found now is not ours.
    if (old.empty())
        return common::WritePngFile(host::Utf8Of(dir / FrameName(n)), picture, false, true, error);
    std::optional<common::PendingFile> file =
        common::WritePendingPng(host::Utf8Of(dir / FrameName(n)), picture, true, true, error);
    if (!file)
        return false;
    kept.push_back(std::move(*file));
    return true;
}

bool FrameFolder::Finish(std::string* error) {
    for (common::PendingFile& file : kept)
        if (!file.Commit(error))
            return false;
    for (const fs::path& file : old) {
        const fs::path name = file.filename();
        const bool replaced = std::any_of(kept.begin(), kept.end(), [&](const common::PendingFile& k) {
            return k.Final().filename() == name;
        });
        std::error_code ec;
        if (!replaced && !fs::remove(file, ec) && ec) {
            *error = "cannot remove the old frame " + host::Utf8Of(file) + ": " + ec.message();
            return false;
        }
    }
    kept.clear();
    old.clear();
    return true;
}

} // namespace tools::render
