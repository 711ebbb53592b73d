// The POSIX loader has no per-thread calls into a library, so there is
// nothing to disable.
#include "toolkit/ThreadNotifications.h"

namespace navu::tools {

void disableThreadNotifications(void*) {}

}  // namespace navu::tools
