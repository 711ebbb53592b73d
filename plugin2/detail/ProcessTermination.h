#pragma once

// Internal to navuplugin2.

namespace navu::plugin2::detail {

// Records that the process is ending while the library is still loaded: on
// Windows, DLL_PROCESS_DETACH with a non-null reserved argument. The modules
// of observers and plugins may be gone by then, and their code must not be
// called any more.
void noteProcessTermination();
bool processIsTerminating();

}  // namespace navu::plugin2::detail
