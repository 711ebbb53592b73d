#include "toolkit/RunningCode.h"

#include <windows.h>

namespace navu::tools {

namespace {

HMODULE moduleHolding(const void* address) {
    HMODULE module = nullptr;
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(address), &module) == 0) {
        return nullptr;
    }
    return module;
}

}  // namespace

bool isModuleOnThisThreadsStack(const void* codeAddress) {
    const HMODULE module = moduleHolding(codeAddress);
    if (module == nullptr) {
        return true;
    }
    // The system captures at most 62 frames in one call on older versions.
    constexpr unsigned long framesPerCall = 62;
    constexpr unsigned long framesAtMost = 62 * 8;
    void* frames[framesPerCall];
    for (unsigned long skipped = 0; skipped < framesAtMost; skipped += framesPerCall) {
        const unsigned short captured = ::RtlCaptureStackBackTrace(skipped, framesPerCall, frames, nullptr);
        for (unsigned short index = 0; index < captured; ++index) {
            if (moduleHolding(static_cast<const char*>(frames[index]) - 1) == module) {
                return true;
            }
        }
        if (captured < framesPerCall) {
            return false;
        }
    }
    return true;  // the frames beyond are unknown
}

}  // namespace navu::tools
