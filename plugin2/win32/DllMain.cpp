// The library's Windows entry point. It builds nothing: the library's
// constant texts are ordinary static objects, which the C runtime constructs
// before this function runs and destroys after it has run for the detach.
#include "plugin2/detail/ProcessTermination.h"
#include "toolkit/ThreadNotifications.h"

namespace {

constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;

}  // namespace

// Declared with plain types (int for BOOL, unsigned long for DWORD) so that no
// system header is needed here; the C runtime's startup code calls it under
// this name with the system's calling convention.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
    if (reason == kProcessAttach) {
        navu::tools::disableThreadNotifications(module);
    }
    // A non-null reserved argument means the process is ending, not that the
    // library is freed: the program's statics are destroyed already and the
    // plugins may be detached, so the teardown must not call into them.
    if (reason == kProcessDetach && reserved != nullptr) {
        navu::plugin2::detail::noteProcessTermination();
    }
    return 1;
}
