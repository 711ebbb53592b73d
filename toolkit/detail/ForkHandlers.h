#pragma once

// Internal to navutools: the system's hooks around fork.

namespace navu::tools::detail {

// Has `prepare` run in the forking thread before a fork, `parent` in the
// parent and `child` in the child after it; nothing where processes are not
// forked. Registered for this library's own module, so that unloading it
// takes them away.
void installForkHandlers(void (*prepare)(), void (*parent)(), void (*child)());

}  // namespace navu::tools::detail
