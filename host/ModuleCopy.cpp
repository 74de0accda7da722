#include "host/ModuleCopy.h"

namespace host {

std::shared_ptr<const ModuleCopy> ModuleCopy::Existing(const std::string& file, const std::string& original) {
    std::shared_ptr<ModuleCopy> copy(new ModuleCopy);
    copy->file = file;
    copy->original = original;
    return copy;
}

} // namespace host
