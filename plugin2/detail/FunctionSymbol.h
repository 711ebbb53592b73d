#pragma once

// An exported function of a plugin library as a typed function pointer.

#include <cstring>
#include <string>
#include <type_traits>

#include "toolkit/SharedLib.h"

namespace navu::plugin2::detail {

// Null when the library does not export `name` or is not loaded.
template <typename Function>
Function functionSymbol(const navu::tools::SharedLib& library, const std::string& name) {
    static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
    static_assert(sizeof(Function) == sizeof(void*));
    void* address = library.getSymbol(name);
    Function function = nullptr;
    // The loader hands out functions as object pointers; copying the bits is
    // the conversion both POSIX and Windows define.
    std::memcpy(&function, &address, sizeof function);
    return function;
}

}  // namespace navu::plugin2::detail
