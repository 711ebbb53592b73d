#pragma once

#include <string>
#include <vector>

#include "tools/doctor/Finding.h"
#include "tools/probe/PluginFile.h"

namespace navu::cli {

// What the list of trusted digests at `listPath` says of each plugin file
// below `directory`, as the library's own verification decides it: one
// finding per file, an information when it is listed with its digest and an
// error when the library would refuse it (not listed, digest differs, file
// or list unreadable).
std::vector<Finding> checkDigests(const std::string& listPath, const std::string& directory,
                                  const std::vector<PluginFile>& plugins);

}  // namespace navu::cli
