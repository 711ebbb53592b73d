#pragma once

#include "toolkit/ToolsExport.h"

namespace navu::tools {

// Asks the system not to call the entry point of the library `module` (its
// module handle) for every thread that starts or ends. Best effort: the
// result is not reported, since a library works the same with the calls.
// Does nothing where the system makes no such calls.
NAVU_TOOLS_API void disableThreadNotifications(void* module);

}  // namespace navu::tools
