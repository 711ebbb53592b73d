// Loading through the dynamic linker: every symbol resolved at load time, so
// an incomplete library fails at once, and kept local, so two plugins may
// export the same names.
#include <dlfcn.h>

#include "toolkit/LibraryResidence.h"
#include "toolkit/detail/LibraryLoader.h"
#include "toolkit/posix/ElfFileCheck.h"

namespace navu::tools {

namespace {

// dlerror names the file and, for a dependency that cannot be found or a
// symbol that cannot be resolved, that module or symbol as well.
std::string takeLoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string("unbekannter Fehler des dynamischen Laders");
}

}  // namespace

namespace detail {

void* openLibrary(const std::string& path, std::string& error) {
    // A truncated file would kill the process inside dlopen instead of failing.
    const std::string truncation = findTruncatedElfSegment(path);
    if (!truncation.empty()) {
        error = path + ": " + truncation;
        return nullptr;
    }
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = takeLoaderError();
    }
    return handle;
}

bool closeLibrary(void* handle, const std::string&, std::string& error) {
    ::dlerror();
    if (::dlclose(handle) != 0) {
        error = takeLoaderError();
        return false;
    }
    return true;
}

void* findSymbol(void* handle, const std::string& name) {
    return ::dlsym(handle, name.c_str());
}

}  // namespace detail

bool isLibraryResident(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // RTLD_NOLOAD only finds a library that is loaded already, and then counts
    // one more reference, which is given back at once.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

}  // namespace navu::tools
