#include "tools/LibraryResidence.h"

#include <dlfcn.h>

namespace navu::tool {

bool isLibraryMapped(const std::string& path) {
    // RTLD_NOLOAD only finds a library that is loaded already, and then counts
    // one more reference, which is given back at once.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

}  // namespace navu::tool
