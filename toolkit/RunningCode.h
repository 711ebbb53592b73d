#pragma once

#include <vector>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Whether the calling thread is inside a SharedLib load or unload, where the
// loader runs the constructors and destructors of the library's statics and
// holds its own lock.
NAVU_TOOLS_API bool isLoaderRunningOnThisThread();

// Whether a frame on the calling thread's stack returns into the module
// (library or program) that holds `codeAddress`. Walks the whole stack, so
// it is meant for the rare moment before a library is unloaded. True when it
// cannot be told.
NAVU_TOOLS_API bool isModuleOnThisThreadsStack(const void* codeAddress);

#ifdef _WIN32
// The ids of this process's threads, in ascending order; none when they
// cannot be listed.
NAVU_TOOLS_API std::vector<unsigned long> threadsOfThisProcess();
#endif

}  // namespace navu::tools
