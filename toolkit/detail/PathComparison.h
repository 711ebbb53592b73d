#pragma once

// Internal to navutools: paths as the platform's file system compares them.

#include <string>

namespace navu::tools::detail {

// `path` with '/' as its separator and, where the file system ignores case
// (Windows), in lower case: two paths naming the same file on the same
// spelling rules compare equal.
std::string comparablePath(std::string path);

}  // namespace navu::tools::detail
