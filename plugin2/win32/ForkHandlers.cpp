/*
 * Registers nothing: Windows has no fork, so the handlers are ignored.
 */
#include "plugin2/detail/ForkHandlers.h"

namespace navu::plugin2::detail {

void installForkHandlers(void (*)(), void (*)(), void (*)()) {}

}  // namespace navu::plugin2::detail
