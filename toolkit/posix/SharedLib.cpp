// Loading through the dynamic linker: every symbol resolved at load time, so
// an incomplete library fails at once, and kept local, so two plugins may
// export the same names.
#include "toolkit/SharedLib.h"

#include <dlfcn.h>

#include <new>

#include "toolkit/posix/ElfFileCheck.h"

namespace navu::tools {

namespace {

std::string takeLoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string("unbekannter Fehler des dynamischen Laders");
}

}  // namespace

bool SharedLib::load() {
    if (handle != nullptr) {
        return true;
    }
    // dlopen with an empty name would hand out the main program instead.
    if (path.empty()) {
        lastError = "Kein Bibliothekspfad angegeben";
        return false;
    }
    // A truncated file would kill the process inside dlopen instead of failing.
    const std::string truncation = detail::findTruncatedElfSegment(path);
    if (!truncation.empty()) {
        lastError = path + ": " + truncation;
        return false;
    }
    ::dlerror();
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        lastError = takeLoaderError();
        return false;
    }
    return true;
}

bool SharedLib::unload() {
    if (handle == nullptr) {
        return true;
    }
    ::dlerror();
    if (::dlclose(handle) != 0) {
        lastError = takeLoaderError();
        return false;
    }
    handle = nullptr;
    // A library loaded again may lie elsewhere; an unloaded one keeps no cache.
    const std::lock_guard<std::mutex> lock(cachedSymbolsMutex);
    std::vector<CachedSymbol>().swap(cachedSymbols);
    return true;
}

void* SharedLib::getSymbol(const std::string& name) const {
    if (handle == nullptr || name.empty()) {
        return nullptr;
    }
    // A library exports few names that are asked for; the bound keeps a
    // caller that asks for many from making every lookup slower.
    constexpr std::size_t cachedSymbolsAtMost = 8;
    const std::lock_guard<std::mutex> lock(cachedSymbolsMutex);
    for (const CachedSymbol& cached : cachedSymbols) {
        if (cached.name == name) {
            return cached.address;
        }
    }
    void* address = ::dlsym(handle, name.c_str());
    if (cachedSymbols.size() < cachedSymbolsAtMost) {
        try {
            cachedSymbols.push_back(CachedSymbol{name, address});
        } catch (const std::bad_alloc&) {
            // Without a cache entry the next lookup asks the loader again.
        }
    }
    return address;
}

}  // namespace navu::tools
