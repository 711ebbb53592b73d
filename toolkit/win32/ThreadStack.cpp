#include "toolkit/ThreadStack.h"

#include <windows.h>

namespace navu::tools {

std::uintptr_t lowestStackAddressOfThisThread() {
    // The stack is one reservation; this frame lies in it.
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(&region, &region, sizeof region) == 0) {
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(region.AllocationBase);
}

}  // namespace navu::tools
