#include "toolkit/LibraryVerifier.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "toolkit/Logger.h"
#include "toolkit/detail/LibraryVerification.h"

namespace navu::tools {

namespace {

// Never destroyed: libraries are still unloaded, and may be loaded, while
// the statics of the process are torn down.
struct InstalledVerifier {
    std::mutex mutex;
    std::shared_ptr<const LibraryVerifier> verifier;
    // Read without the mutex by every load, which costs nothing while off.
    std::atomic<bool> on{false};
};

InstalledVerifier& installedVerifier() {
    static InstalledVerifier* const kInstance = new InstalledVerifier();
    return *kInstance;
}

}  // namespace

LibraryVerifier::~LibraryVerifier() = default;

void LibraryVerifier::install(std::shared_ptr<const LibraryVerifier> verifier) {
    InstalledVerifier& installed = installedVerifier();
    std::shared_ptr<const LibraryVerifier> previous;
    const std::lock_guard<std::mutex> lock(installed.mutex);
    installed.on.store(verifier != nullptr, std::memory_order_release);
    previous = std::exchange(installed.verifier, std::move(verifier));
}

std::shared_ptr<const LibraryVerifier> LibraryVerifier::installed() {
    InstalledVerifier& installed = installedVerifier();
    const std::lock_guard<std::mutex> lock(installed.mutex);
    return installed.verifier;
}

namespace detail {

bool isVerificationOn() {
    return installedVerifier().on.load(std::memory_order_acquire);
}

bool passesVerification(const std::string& path, const ReadOnlyFile& file, std::string& error) {
    if (!isVerificationOn()) {
        return true;
    }
    const std::shared_ptr<const LibraryVerifier> verifier = LibraryVerifier::installed();
    std::string refusal;
    if (verifier == nullptr || verifier->verify(path, file, refusal)) {
        return true;
    }
    error = path + ": " + refusal;
    Logger* logger = Logger::getInstance("navu.tools");
    if (logger->isEnabled(NAVU_LOG_ERROR)) {
        logger->log("SharedLib  Die Bibliothek besteht die Pruefung nicht und wird nicht geladen: " + error,
                    NAVU_LOG_ERROR);
    }
    return false;
}

}  // namespace detail

}  // namespace navu::tools
