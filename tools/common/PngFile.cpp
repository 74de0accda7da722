#include "tools/common/PngFile.h"

namespace tools::common {

std::optional<PendingFile> WritePendingPng(const std::filesystem::path& final, const host::Image& picture,
                                           bool overwrite, bool fast, std::string* error) {
    std::optional<PendingFile> file = PendingFile::Begin(final, overwrite, error);
    if (!file)
        return std::nullopt;
    if (!host::WritePng(file->Temp().string(), picture, error, fast)) {
        // Named as the user knows it, not by its temporary name.
        const std::string temp = file->Temp().string();
        const size_t at = error->find(temp);
        if (at != std::string::npos)
            error->replace(at, temp.size(), final.string());
        return std::nullopt;
    }
    return file;
}

bool WritePngFile(const std::filesystem::path& final, const host::Image& picture, bool overwrite, bool fast,
                  std::string* error) {
    std::optional<PendingFile> file = WritePendingPng(final, picture, overwrite, fast, error);
    return file && file->Commit(error);
}

} // namespace tools::common
