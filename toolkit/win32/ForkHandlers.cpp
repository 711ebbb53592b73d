/*
 * Windows has no fork, so the three handlers are ignored.
 */
#include "toolkit/detail/ForkHandlers.h"

namespace navu::tools::detail {

void installForkHandlers(void (*)(), void (*)(), void (*)()) {}

}  // namespace navu::tools::detail
