// Loading through the dynamic linker: every symbol resolved at load time, so
// an incomplete library fails at once, and kept local, so two plugins may
// export the same names.
#include <dlfcn.h>

#include "toolkit/LibraryResidence.h"
#include "toolkit/detail/ElfFileCheck.h"
#include "toolkit/detail/LibraryLoader.h"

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

void* openLibrary(const std::string& path, std::optional<FileIdentity>& identity, bool& fileChanged,
                  std::string& error) {
    const ElfFileCheck file(path);
    if (identity && file.getIdentity() && *file.getIdentity() != *identity) {
        fileChanged = true;
        error = path + ": Die Datei wurde seit dem ersten Laden ersetzt oder veraendert";
        return nullptr;
    }
    if (!file.getRefusal().empty()) {
        error = path + ": " + file.getRefusal();
        return nullptr;
    }
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = takeLoaderError();
        return nullptr;
    }
    // The loader opens the path anew. A file put in the checked one's place
    // meanwhile has run its constructors by now, but its code is not handed
    // out. The first load (the registration) is not compared: that would
    // cost every registration a system call, about 3 percent of it, and a
    // file renamed in between differs from the recorded identity at the next
    // load, which is refused then.
    if (identity && !file.isStillAt(path)) {
        ::dlclose(handle);
        fileChanged = true;
        error = path + ": Die Datei wurde waehrend des Ladens ersetzt oder veraendert";
        return nullptr;
    }
    if (!identity) {
        identity = file.getIdentity();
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
