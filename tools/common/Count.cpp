#include "tools/common/Count.h"

#include "tools/common/Number.h"

#include <string>

namespace tools::common {

CLI::Validator CountValue(std::int64_t min, std::int64_t max) {
    return CLI::Validator(
        [min, max](std::string& text) {
            std::string error;
            const std::optional<std::int64_t> count = WholeOption("", text, min, max, &error);
            if (!count)
                return error.substr(1); // CLI11 names the option in front
            text = std::to_string(*count);
            return std::string();
        },
        "");
}

} // namespace tools::common
