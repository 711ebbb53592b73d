// What SharedLib does the same on every platform: the empty path, the symbol
// cache and the bookkeeping of the handle. The loader calls themselves live
// in the platform folders.
#include "toolkit/SharedLib.h"

#include <new>
#include <utility>

#include "toolkit/RunningCode.h"
#include "toolkit/detail/FastThreadLocal.h"
#include "toolkit/detail/LibraryLoader.h"

namespace navu::tools {

namespace {

// Trivially destructible, so that it is still there while the statics of
// the process are torn down and libraries are unloaded.
// Read by every operation of the plugin library.
NAVU_FAST_THREAD_LOCAL int loaderCallsOnThisThread = 0;

class LoaderCall {
public:
    LoaderCall() { ++loaderCallsOnThisThread; }
    ~LoaderCall() { --loaderCallsOnThisThread; }
    LoaderCall(const LoaderCall&) = delete;
    LoaderCall& operator=(const LoaderCall&) = delete;
};

}  // namespace

bool isLoaderRunningOnThisThread() {
    return loaderCallsOnThisThread > 0;
}

SharedLib::SharedLib(const std::string& path, bool loadNow) : path(path) {
    if (loadNow) {
        load();
    }
}

const std::string& SharedLib::getLastError() const {
    return lastError;
}

SharedLib::~SharedLib() {
    // A failed unload leaves nothing to recover here; its reason dies with the handle.
    unload();
}

bool SharedLib::load() {
    if (handle != nullptr) {
        return true;
    }
    // The loaders would take an empty name for the main program or for no
    // file at all, depending on the platform.
    if (path.empty()) {
        lastError = "Kein Bibliothekspfad angegeben";
        return false;
    }
    fileChanged = false;
    const LoaderCall loaderCall;
    handle = detail::openLibrary(path, loadedFile, fileChanged, lastError);
    return handle != nullptr;
}

bool SharedLib::unload() {
    if (handle == nullptr) {
        return true;
    }
    {
        const LoaderCall loaderCall;
        if (!detail::closeLibrary(handle.load(), path, lastError)) {
            return false;
        }
    }
    handle = nullptr;
    // A library loaded again may lie elsewhere; an unloaded one keeps no cache.
    const std::lock_guard<std::mutex> lock(cachedSymbolsMutex);
    std::vector<CachedSymbol>().swap(cachedSymbols);
    return true;
}

bool SharedLib::isLoaded() const {
    return handle != nullptr;
}

void* SharedLib::getSymbol(const std::string& name) const {
    void* const library = handle.load();
    if (library == nullptr || name.empty()) {
        return nullptr;
    }
    // A library exports few names that are asked for; the bound keeps a
    // caller that asks for many from making every lookup slower.
    constexpr std::size_t kCachedSymbolsAtMost = 8;
    const std::lock_guard<std::mutex> lock(cachedSymbolsMutex);
    for (const CachedSymbol& cached : cachedSymbols) {
        if (cached.name == name) {
            return cached.address;
        }
    }
    void* address = detail::findSymbol(library, name);
    if (cachedSymbols.size() < kCachedSymbolsAtMost) {
        try {
            // Room for all at once: a library loaded for a moment asks for two
            // or three, and growing one by one would reallocate each time.
            cachedSymbols.reserve(kCachedSymbolsAtMost);
            cachedSymbols.push_back(CachedSymbol{name, address});
        } catch (const std::bad_alloc&) {
            // Without a cache entry the next lookup asks the loader again.
        }
    }
    return address;
}

const std::string& SharedLib::getName() const {
    return path;
}

bool SharedLib::isFileChanged() const {
    return fileChanged;
}

}  // namespace navu::tools
