/*
 * Passes the three callbacks to pthread_atfork, which runs them around later forks.
 */
#include "toolkit/detail/ForkHandlers.h"

#include <pthread.h>

namespace navu::tools::detail {

void installForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) {
    ::pthread_atfork(prepare, parent, child);
}

}  // namespace navu::tools::detail
