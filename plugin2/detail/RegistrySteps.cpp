/*
 * Tells, for one plugin manager, which threads are registering, unloading, notifying or walking,
 * by linear searches that compare recorded thread ids with the caller's. Each instance enters
 * itself in a process-wide list on construction and leaves it on destruction, both under the
 * library lock. After a fork, a handler goes through that list in the child and drops the records
 * of threads that no longer exist there.
 */
#include "plugin2/detail/RegistrySteps.h"

#include <algorithm>

#include "plugin2/detail/LibraryLock.h"

namespace navu::plugin2::detail {

namespace {

// Every manager's steps, for a forked child to reset. Never destroyed.
std::vector<RegistrySteps*>& everyManagersSteps() {
    static auto* const kSteps = new std::vector<RegistrySteps*>();
    return *kSteps;
}

void forgetOtherThreadsOfEveryManager() {
    for (RegistrySteps* steps : everyManagersSteps()) {
        steps->forgetOtherThreads();
    }
}

}  // namespace

RegistrySteps::RegistrySteps() {
    const LibraryLock lock;
    // The static registers the handler once, with the first instance; it reaches later instances
    // through the list.
    static const bool kForkHandled = (onForkChild(&forgetOtherThreadsOfEveryManager), true);
    static_cast<void>(kForkHandled);
    everyManagersSteps().push_back(this);
}

RegistrySteps::~RegistrySteps() {
    const LibraryLock lock;
    std::vector<RegistrySteps*>& steps = everyManagersSteps();
    steps.erase(std::remove(steps.begin(), steps.end(), this), steps.end());
}

// The result points into the claims vector, so adding or erasing a claim can invalidate it.
RegistrySteps::Claim* RegistrySteps::claimOf(const PluginEntry& entry) {
    for (Claim& claim : claims) {
        if (claim.entry == &entry) {
            return &claim;
        }
    }
    return nullptr;
}

RegistrySteps::Claim* RegistrySteps::claimOfThisThread() {
    const std::thread::id self = std::this_thread::get_id();
    for (Claim& claim : claims) {
        if (claim.thread == self) {
            return &claim;
        }
    }
    return nullptr;
}

bool RegistrySteps::isClaimedByAnotherThread(const std::vector<const PluginEntry*>& entries) const {
    const std::thread::id self = std::this_thread::get_id();
    // The caller's own claims don't count, and an empty entries list gives false.
    return std::any_of(claims.begin(), claims.end(), [&](const Claim& claim) {
        return claim.thread != self && std::find(entries.begin(), entries.end(), claim.entry) != entries.end();
    });
}

bool RegistrySteps::isDeliveredByAnotherThread(const IPlugin2Observer* observer) const {
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(deliveries.begin(), deliveries.end(), [&](const Delivery& delivery) {
        return delivery.observer == observer && delivery.thread != self;
    });
}

bool RegistrySteps::isWalkedByAnotherThread() const {
    // A default id means nobody walks. With walkedRegistry 2 and destructions 3, the walk belongs
    // to a destroyed registry and the answer is false.
    return walker != std::thread::id() && walker != std::this_thread::get_id() && walkedRegistry == destructions;
}

void RegistrySteps::forgetOtherThreads() {
    const std::thread::id self = std::this_thread::get_id();
    // The forking thread lives on in the child, so its own walk, claims and deliveries stay.
    if (walker != self) {
        walker = std::thread::id();
    }
    // An entry a vanished thread was registering is registered again on
    // demand; one it had claimed when a destruction doomed it stays out.
    claims.erase(std::remove_if(claims.begin(), claims.end(), [&](const Claim& claim) { return claim.thread != self; }),
                 claims.end());
    deliveries.erase(std::remove_if(deliveries.begin(), deliveries.end(),
                                    [&](const Delivery& delivery) { return delivery.thread != self; }),
                     deliveries.end());
}

}  // namespace navu::plugin2::detail
