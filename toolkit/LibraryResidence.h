#pragma once

#include <string>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Whether the library file at `path` is mapped into this process, by
// whatever module loaded it. Asks the loader without loading anything and
// without changing the library's reference count.
NAVU_TOOLS_API bool isLibraryResident(const std::string& path);

}  // namespace navu::tools
