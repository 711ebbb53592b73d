// Loading through the dynamic linker: every symbol resolved at load time, so
// an incomplete library fails at once, and kept local, so two plugins may
// export the same names.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "toolkit/LibraryResidence.h"
#include "toolkit/detail/ElfFileCheck.h"
#include "toolkit/detail/LibraryLoader.h"
#include "toolkit/detail/LibraryVerification.h"

namespace navu::tools {

namespace {

// dlerror names the file and, for a dependency that cannot be found or a
// symbol that cannot be resolved, that module or symbol as well.
std::string takeLoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string("unbekannter Fehler des dynamischen Laders");
}

std::string descriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// The libraries loaded through a verified file's descriptor. The loader
// knows such a library by the name "/proc/self/fd/N" and hands it back to
// any later dlopen of that name: N stays open, and so cannot name another
// file, for as long as the library is mapped. Never destroyed, as libraries
// are unloaded while the statics of the process go.
class HeldDescriptors {
public:
    static HeldDescriptors& instance() {
        static HeldDescriptors* const kHeld = new HeldDescriptors();
        return *kHeld;
    }

    // One more load of `handle`, made through `descriptor` (-1: by its path).
    void noteLoad(void* handle, int descriptor) {
        if (descriptor < 0 && heldCount.load(std::memory_order_acquire) == 0) {
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = byHandle.find(handle);
        if (found != byHandle.end()) {
            ++found->second.loads;
            // The loader knows the library by the first descriptor's name.
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        } else if (descriptor >= 0) {
            byHandle.emplace(handle, Held{descriptor, 1});
            heldCount.fetch_add(1, std::memory_order_release);
        }
    }

    // Gives back one load of `handle` through `close` (dlclose), which runs
    // the library's destructors and so is called without the mutex; closes
    // the descriptor once the library is no longer mapped.
    template <class Close>
    bool closeLoad(void* handle, const Close& close) {
        if (heldCount.load(std::memory_order_acquire) == 0) {
            return close();
        }
        bool held = false;
        int lastDescriptor = -1;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const auto found = byHandle.find(handle);
            if (found != byHandle.end()) {
                held = true;
                if (--found->second.loads == 0) {
                    lastDescriptor = found->second.descriptor;
                    byHandle.erase(found);
                    heldCount.fetch_sub(1, std::memory_order_release);
                }
            }
        }
        if (!close()) {
            if (held) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (lastDescriptor >= 0 && byHandle.emplace(handle, Held{lastDescriptor, 1}).second) {
                    heldCount.fetch_add(1, std::memory_order_release);
                } else if (lastDescriptor < 0) {
                    ++byHandle[handle].loads;
                }
            }
            return false;
        }
        if (lastDescriptor < 0) {
            return true;
        }
        // A library that stays mapped (unique symbols, RTLD_NODELETE, or a
        // load on another thread meanwhile) keeps its name, and so its
        // descriptor, for good.
        if (void* stillMapped = ::dlopen(descriptorPath(lastDescriptor).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(stillMapped);
            return true;
        }
        ::close(lastDescriptor);
        return true;
    }

private:
    struct Held {
        int descriptor;
        unsigned loads;
    };

    std::mutex mutex;
    std::unordered_map<void*, Held> byHandle;
    // Read without the mutex, so that loads by path cost nothing while no
    // library is held.
    std::atomic<std::size_t> heldCount{0};
};

// `text` with every occurrence of `name` replaced by `path`.
std::string naming(std::string text, const std::string& name, const std::string& path) {
    for (std::string::size_type at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size())) {
        text.replace(at, name.size(), path);
    }
    return text;
}

// Loads the checked file itself, after the installed verifier passed it:
// the loader opens the descriptor's name, which names that open file and no
// other, whatever was renamed over `path` since.
void* openVerified(const std::string& path, detail::ElfFileCheck& file, std::optional<FileIdentity>& identity,
                   std::string& error) {
    if (file.getDescriptor() < 0) {
        error = path + ": Die Datei kann nicht zur Pruefung geoeffnet werden";
        return nullptr;
    }
    if (!detail::passesVerification(path, ReadOnlyFile::borrowing(file.getDescriptor()), error)) {
        return nullptr;
    }
    const int descriptor = file.releaseDescriptor();
    const std::string name = descriptorPath(descriptor);
    ::dlerror();
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = naming(takeLoaderError(), name, path);
        ::close(descriptor);
        return nullptr;
    }
    HeldDescriptors::instance().noteLoad(handle, descriptor);
    if (!identity) {
        identity = file.getIdentity();
    }
    return handle;
}

}  // namespace

namespace detail {

void* openLibrary(const std::string& path, std::optional<FileIdentity>& identity, bool& fileChanged,
                  std::string& error) {
    ElfFileCheck file(path);
    if (identity && file.getIdentity() && *file.getIdentity() != *identity) {
        fileChanged = true;
        error = path + ": Die Datei wurde seit dem ersten Laden ersetzt oder veraendert";
        return nullptr;
    }
    if (!file.getRefusal().empty()) {
        error = path + ": " + file.getRefusal();
        return nullptr;
    }
    if (isVerificationOn()) {
        return openVerified(path, file, identity, error);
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
    HeldDescriptors::instance().noteLoad(handle, -1);
    return handle;
}

bool closeLibrary(void* handle, const std::string&, std::string& error) {
    return HeldDescriptors::instance().closeLoad(handle, [&] {
        ::dlerror();
        if (::dlclose(handle) != 0) {
            error = takeLoaderError();
            return false;
        }
        return true;
    });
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
