#pragma once

#include <cstdint>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// The lowest address of the calling thread's stack: the far end of its whole
// reservation, which the stack grows down towards, whatever of it is in use
// or committed yet. 0 when the system cannot tell. Asks the system each
// call, which costs tens of microseconds on a process's main thread (POSIX
// systems read the process's memory map for it): a caller that needs it
// often keeps it per thread. On Windows it is the allocation base of the
// stack's reservation, which every Windows version reports
// (GetCurrentThreadStackLimits, Windows 8 and later, returns the same).
NAVU_TOOLS_API std::uintptr_t lowestStackAddressOfThisThread();

}  // namespace navu::tools
