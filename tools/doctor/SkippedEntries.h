#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/doctor/Finding.h"

namespace navu::tools {
class DirReader;
}

namespace navu::cli {

// Warnings for what the library's reading of `directory` (`listing`, the
// DirReader of that directory) leaves out though it may be meant for it:
// the directory itself when it cannot be read, every entry named like a
// plugin file that is no regular file (a symbolic link to nothing, a named
// pipe, ...), and every symbolic link that leads nowhere, each with why.
// `fileOf` names a path below the plugin directory as the report does.
std::vector<Finding> checkSkippedEntries(const std::string& directory, const navu::tools::DirReader& listing,
                                         const std::function<std::string(const std::string&)>& fileOf);

}  // namespace navu::cli
