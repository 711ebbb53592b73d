#include "toolkit/ThreadNotifications.h"

#include <windows.h>

namespace navu::tools {

void disableThreadNotifications(void* module) {
    // Fails for any module whose C runtime has a static TLS directory, which
    // mingw-w64's has; the library then merely receives the calls.
    ::DisableThreadLibraryCalls(static_cast<HMODULE>(module));
}

}  // namespace navu::tools
