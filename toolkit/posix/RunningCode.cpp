#include "toolkit/RunningCode.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

namespace navu::tools {

namespace {

const link_map* moduleHolding(const void* address) {
    Dl_info info{};
    void* extra = nullptr;
    if (::dladdr1(address, &info, &extra, RTLD_DL_LINKMAP) == 0) {
        return nullptr;
    }
    return static_cast<const link_map*>(extra);
}

}  // namespace

bool isModuleOnThisThreadsStack(const void* codeAddress) {
    const link_map* module = moduleHolding(codeAddress);
    if (module == nullptr) {
        return true;
    }
    constexpr int kFramesAtMost = 256;
    void* frames[kFramesAtMost];
    const int frameCount = ::backtrace(frames, kFramesAtMost);
    if (frameCount >= kFramesAtMost) {
        return true;  // the frames beyond are unknown
    }
    for (int index = 0; index < frameCount; ++index) {
        // A return address points behind its call, which may be the first
        // byte after the module's code.
        const char* inCall = static_cast<const char*>(frames[index]) - 1;
        if (moduleHolding(inCall) == module) {
            return true;
        }
    }
    return false;
}

}  // namespace navu::tools
