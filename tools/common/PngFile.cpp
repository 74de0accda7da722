#include "tools/common/PngFile.h"

#include "host/Utf8Path.h"

namespace tools::common {

std::optional<PendingFile> WritePendingPng(const std::string& final, const host::Image& picture,
                                           bool overwrite, bool fast, std::string* error) {
    std::optional<PendingFile> file = PendingFile::Begin(final, overwrite, error);
    if (!file)
        return std::nullopt;
    const std::string temp = host::Utf8Of(file->Temp());
    if (!host::WritePng(temp, picture, error, fast)) {
        // Named as the user knows it, not by its temporary name.
        const size_t at = error->find(temp);
        if (at != std::string::npos)
            error->replace(at, temp.size(), final);
        return std::nullopt;
    }
    return file;
}

bool WritePngFile(const std::string& final, const host::Image& picture, bool overwrite, bool fast,
                  std::string* error) {
    std::optional<PendingFile> file = WritePendingPng(final, picture, overwrite, fast, error);
    return file && file->Commit(error);
}

} // namespace tools::common
