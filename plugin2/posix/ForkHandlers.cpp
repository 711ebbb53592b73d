#include "plugin2/detail/ForkHandlers.h"

#include <pthread.h>

namespace navu::plugin2::detail {

void installForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) {
    ::pthread_atfork(prepare, parent, child);
}

}  // namespace navu::plugin2::detail
