// A PNG that render or gallery writes: under a temporary name beside its final
// one, renamed when complete, so that a failure or an interruption never
// leaves a half-written picture under the name a user opens.
#pragma once

#include "host/Png.h"
#include "tools/common/OutputFile.h"

#include <optional>
#include <string>

namespace tools::common {

// The picture written in full under its temporary name, not yet committed.
// Fails with the reason, naming the final file, when it exists and
// !overwrite, or when the write fails ("No space left on device").
std::optional<PendingFile> WritePendingPng(const std::string& final, const host::Image& picture,
                                           bool overwrite, bool fast, std::string* error);

// WritePendingPng, then the commit.
bool WritePngFile(const std::string& final, const host::Image& picture, bool overwrite, bool fast,
                  std::string* error);

} // namespace tools::common
