#pragma once

// Internal to navuplugin2.

#include <list>
#include <thread>
#include <vector>

#include "plugin2/PluginEntry.h"

namespace navu::plugin2 {
class IPlugin2Observer;
class PluginV2;
}  // namespace navu::plugin2

namespace navu::plugin2::detail {

// What threads are doing to a plugin manager's registry and observers with
// the library lock given up, so that others see it. Guarded by the library
// lock.
struct RegistrySteps {
    RegistrySteps();
    ~RegistrySteps();
    RegistrySteps(const RegistrySteps&) = delete;
    RegistrySteps& operator=(const RegistrySteps&) = delete;

    // An entry a thread registers or unloads. A destruction meanwhile moves
    // it to `leaving` and dooms it: the thread that claimed it gives it up.
    struct Claim {
        const PluginEntry* entry;
        std::thread::id thread;
        bool doomed;
        // The record whose services the owner recorded for the entry, while
        // the entry does not hold it yet.
        PluginV2* published;
    };
    // A delivery of a notification to an observer, in flight on a thread.
    struct Delivery {
        const IPlugin2Observer* observer;
        std::thread::id thread;
    };

    Claim* claimOf(const PluginEntry& entry);
    Claim* claimOfThisThread();
    bool isClaimedByAnotherThread(const std::vector<const PluginEntry*>& entries) const;
    bool isDeliveredByAnotherThread(const IPlugin2Observer* observer) const;
    // Whether another thread walks the directory tree into the registry as
    // it is now (a walk into a destroyed one no longer counts).
    bool isWalkedByAnotherThread() const;
    // In a forked child: what other threads had begun is over.
    void forgetOtherThreads();

    // Told under the lock, as part of the change it hears about: the
    // observer the manager was made with.
    IPlugin2Observer* owner = nullptr;
    std::vector<Claim> claims;
    std::list<PluginEntry> leaving;
    std::vector<Delivery> deliveries;
    // The thread walking the directory tree into the registry (none: the
    // default id), and the registry it walks into, by its destructions.
    std::thread::id walker;
    unsigned long walkedRegistry = 0;
    // Counts the destructions of the registry, after which a registration
    // pass in flight starts again on the new one.
    unsigned long destructions = 0;
};

}  // namespace navu::plugin2::detail
