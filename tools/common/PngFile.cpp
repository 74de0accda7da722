#include "tools/common/PngFile.h"

#include "tools/common/OutputFile.h"

#include <optional>

namespace tools::common {

bool WritePngFile(const std::filesystem::path& final, const host::Image& picture, bool overwrite, bool fast,
                  std::string* error) {
    std::optional<common::PendingFile> file = common::PendingFile::Begin(final, overwrite, error);
    if (!file)
        return false;
    if (!host::WritePng(file->Temp().string(), picture, error, fast)) {
        // Named as the user knows it, not by its temporary name.
        const std::string temp = file->Temp().string();
        const size_t at = error->find(temp);
        if (at != std::string::npos)
            error->replace(at, temp.size(), final.string());
        return false;
    }
    return file->Commit(error);
}

} // namespace tools::common
