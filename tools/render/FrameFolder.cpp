// Checked before the plug-in is loaded, so that a refused folder costs nothing.
#include "tools/render/FrameFolder.h"

#include "tools/common/PngFile.h"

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

bool PrepareFrameFolder(const fs::path& dir, bool overwrite, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot make the output folder " + dir.string() + ": " +
                 (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    std::vector<fs::path> old;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (IsFrameName(it->path().filename().string()))
            old.push_back(it->path());
    if (ec) {
        *error = "cannot read the output folder " + dir.string() + ": " + ec.message();
        return false;
    }
    if (old.empty())
        return true;
    if (!overwrite) {
        *error = dir.string() + " already holds " + std::to_string(old.size()) +
                 " frame(s) of another render (--overwrite removes them first)";
        return false;
    }
    for (const fs::path& file : old) {
        if (!fs::remove(file, ec) && ec) {
            *error = "cannot remove the old frame " + file.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool WriteFrameFile(const fs::path& dir, std::int64_t n, const host::Image& picture, std::string* error) {
    // The folder held no frames when the render began: one found now is not ours.
    return common::WritePngFile(dir / FrameName(n), picture, false, true, error);
}

} // namespace tools::render
