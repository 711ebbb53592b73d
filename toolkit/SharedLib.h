#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/FileIdentity.h"
#include "toolkit/ToolsExport.h"

namespace navu::tools {

// A handle on one shared library, opened by path. Deleting a handle whose
// library is loaded unloads it. Not copyable. isLoaded and getSymbol may be
// called from any thread while one thread loads or unloads; loads and
// unloads of one handle are for its owner to keep apart.
class NAVU_TOOLS_API SharedLib {
public:
    // `loadNow` true loads the library at once; otherwise load() does.
    SharedLib(const std::string& path, bool loadNow);

    // Why the last load or unload failed; empty while none failed.
    virtual const std::string& getLastError() const;
    virtual ~SharedLib();

    SharedLib(const SharedLib&) = delete;
    SharedLib& operator=(const SharedLib&) = delete;

    // Loads the library (resolving every symbol now, keeping them local to
    // it). True when the library is loaded afterwards. Once a load has
    // succeeded, the handle loads that same file only: a file replaced or
    // changed since is refused.
    bool load();
    // Unloads the library. True when it is not loaded afterwards: unloading a
    // library that is not loaded does nothing and succeeds.
    bool unload();
    bool isLoaded() const;
    // The address of an exported symbol; null when the symbol is absent or
    // the library is not loaded.
    void* getSymbol(const std::string& name) const;
    // The path the handle was made with.
    const std::string& getName() const;
    // Whether the last load was refused because the file changed: it is no
    // longer the one the handle loaded first, or it was replaced while the
    // loader opened it.
    bool isFileChanged() const;

private:
    // A symbol looked up and its address (null when the library lacks it).
    struct CachedSymbol {
        std::string name;
        void* address;
    };

    std::string path;
    std::atomic<void*> handle{nullptr};
    std::string lastError;
    // The symbols looked up since the library was loaded: the loader's lookup
    // costs more than the plugin call a service request makes with it.
    // Emptied when the library is unloaded.
    mutable std::vector<CachedSymbol> cachedSymbols;
    mutable std::mutex cachedSymbolsMutex;
    // The file the first successful load read, and whether the last load found another.
    std::optional<FileIdentity> loadedFile;
    bool fileChanged = false;
};

}  // namespace navu::tools
