/*
 * Holds one process-wide atomic flag that starts false and, once set, is never cleared.
 */
#include "plugin2/detail/ProcessTermination.h"

#include <atomic>

namespace navu::plugin2::detail {

namespace {

std::atomic<bool> terminating{false};

}  // namespace

void noteProcessTermination() {
    terminating.store(true);
}

bool processIsTerminating() {
    return terminating.load();
}

}  // namespace navu::plugin2::detail
