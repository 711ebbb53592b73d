#pragma once

#include <string>

namespace navu::tool {

// Whether the dynamic loader still has the library at `path` in this process.
bool isLibraryMapped(const std::string& path);

}  // namespace navu::tool
