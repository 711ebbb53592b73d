/*
 * Asks the pthread library for the calling thread's own stack attributes and returns the lowest
 * address of that stack, or 0 when either query fails.
 */
#include "toolkit/ThreadStack.h"

#include <pthread.h>

namespace navu::tools {

std::uintptr_t lowestStackAddressOfThisThread() {
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) {
        return 0;
    }
    void* lowest = nullptr;
    std::size_t size = 0;
    const int error = ::pthread_attr_getstack(&attributes, &lowest, &size);
    ::pthread_attr_destroy(&attributes);
    return error == 0 ? reinterpret_cast<std::uintptr_t>(lowest) : 0;
}

}  // namespace navu::tools
