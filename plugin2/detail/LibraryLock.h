#pragma once

// Internal to navuplugin2: the one lock that serialises every operation of the
// library, from any thread.

#include <mutex>

namespace navu::plugin2::detail {

// Recursive, so that plugin code the library calls may call back into it on
// the same thread. Never destroyed: services may still be deleted, and plugin
// code may still call, while the statics of the process are torn down.
inline std::recursive_mutex& libraryMutex() {
    static std::recursive_mutex* const mutex = new std::recursive_mutex();
    return *mutex;
}

using LibraryLock = std::lock_guard<std::recursive_mutex>;

}  // namespace navu::plugin2::detail
