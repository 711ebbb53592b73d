#pragma once

// Internal to navuplugin2: the system's hooks around fork, registered for
// this library's own module (unloading it takes them away).

namespace navu::plugin2::detail {

// Has `prepare` run in the forking thread before a fork, `parent` in the
// parent and `child` in the child after it; nothing where processes are not
// forked.
void installForkHandlers(void (*prepare)(), void (*parent)(), void (*child)());

}  // namespace navu::plugin2::detail
