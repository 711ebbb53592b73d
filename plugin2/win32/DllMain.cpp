// The library's Windows entry point. It builds nothing: the library's
// constant texts are ordinary static objects, which the C runtime constructs
// before this function runs.
#include "toolkit/ThreadNotifications.h"

namespace {

constexpr unsigned long processAttach = 1;

}  // namespace

// Declared with plain types (int for BOOL, unsigned long for DWORD) so that no
// system header is needed here; the C runtime's startup code calls it under
// this name with the system's calling convention.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* /*reserved*/) {
    if (reason == processAttach) {
        navu::tools::disableThreadNotifications(module);
    }
    return 1;
}
