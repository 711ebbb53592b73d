#pragma once

#include <optional>
#include <string>

#include "tools/doctor/Finding.h"

namespace navu::cli {

// A warning when users other than the owner of `path` (a plugin file or a
// folder of the plugin tree) may change it: it is group- or world-writable,
// or owned by a user who is neither root nor the one running the check.
// Named `file` in the finding. None where the platform keeps no such modes.
std::optional<Finding> checkWritableByOthers(const std::string& path, const std::string& file);

}  // namespace navu::cli
