#include "plugin2/detail/OperationScope.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/ServiceAnchor.h"
#include "toolkit/RunningCode.h"
#include "toolkit/SharedLib.h"

namespace navu::plugin2::detail {

namespace {

struct DeferredWork {
    std::thread::id thread;
    const void* owner;
    int kind;
    std::function<void()> work;
};

// How deep this thread is in operations, and whether it runs its deferred work.
NAVU_FAST_THREAD_LOCAL int operationDepth = 0;
NAVU_FAST_THREAD_LOCAL bool runningDeferredWork = false;

// Guarded by the library lock, like the rest of what follows.
std::size_t threadsInOperations = 0;
bool closedForOtherThreads = false;
NAVU_FAST_THREAD_LOCAL bool closingOnThisThread = false;

std::vector<DeferredWork>& deferredWork() {
    static auto* const work = new std::vector<DeferredWork>();
    return *work;
}

bool hasDeferredWorkOfThisThread() {
    const std::vector<DeferredWork>& work = deferredWork();
    if (work.empty()) {
        return false;
    }
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(work.begin(), work.end(), [&](const DeferredWork& item) { return item.thread == self; });
}

// In a forked child only the forking thread is left.
void forgetOtherThreads() {
    const std::thread::id self = std::this_thread::get_id();
    std::vector<DeferredWork>& work = deferredWork();
    work.erase(std::remove_if(work.begin(), work.end(), [&](const DeferredWork& item) { return item.thread != self; }),
               work.end());
    threadsInOperations = operationDepth > 0 ? 1 : 0;
}

}  // namespace

OperationScope::OperationScope() : nested(operationDepth > 0), uncaughtExceptionsAtStart(0) {
    ++operationDepth;
    if (!nested) {
        static const bool forkHandled = (onForkChild(&forgetOtherThreads), true);
        static_cast<void>(forkHandled);
        ++threadsInOperations;
        uncaughtExceptionsAtStart = std::uncaught_exceptions();
        try {
            releaseAnchorsThisThreadLeft();
        } catch (const std::exception& error) {
            logMessage(NAVU_LOG_ERROR,
                       "navu::plugin2  Freigabe nicht mehr benutzter Bibliotheken gescheitert: ", error.what());
        }
    }
}

OperationScope::~OperationScope() {
    // Most operations leave nothing to finish; they pay for no more checks.
    if (!nested) {
        const bool workLeft = hasLibrariesToUnload() || hasAnchorsToLookAt() || hasDeferredWorkOfThisThread();
        if (workLeft && std::uncaught_exceptions() == uncaughtExceptionsAtStart &&
            !navu::tools::isLoaderRunningOnThisThread()) {
            finishOutermost();
        }
        --threadsInOperations;
    }
    --operationDepth;
}

bool OperationScope::isInsideLoader() const {
    return navu::tools::isLoaderRunningOnThisThread();
}

bool OperationScope::isRefused() const {
    return closedForOtherThreads && !closingOnThisThread;
}

bool OperationScope::defer(const void* owner, int kind, std::function<void()> work) {
    if (runningDeferredWork) {
        return false;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const DeferredWork& waiting : deferredWork()) {
        if (waiting.thread == self && waiting.owner == owner && waiting.kind == kind) {
            return true;
        }
    }
    deferredWork().push_back(DeferredWork{self, owner, kind, std::move(work)});
    return true;
}

void OperationScope::finishOutermost() {
    // The operation is over: deferred work runs as operations nested in it,
    // so that what it asks for in turn is refused instead of growing without end.
    try {
        std::vector<DeferredWork> work;
        const std::thread::id self = std::this_thread::get_id();
        std::vector<DeferredWork>& waiting = deferredWork();
        const auto mine = std::stable_partition(waiting.begin(), waiting.end(),
                                                [&](const DeferredWork& item) { return item.thread != self; });
        std::move(mine, waiting.end(), std::back_inserter(work));
        waiting.erase(mine, waiting.end());
        runningDeferredWork = true;
        for (DeferredWork& item : work) {
            try {
                item.work();
            } catch (const std::exception& error) {
                logMessage(NAVU_LOG_ERROR, "navu::plugin2  Aufgeschobener Aufruf gescheitert: ", error.what());
            } catch (...) {
                logMessage(NAVU_LOG_ERROR, "navu::plugin2  Aufgeschobener Aufruf gescheitert");
            }
        }
        runningDeferredWork = false;
        releaseAnchorsThisThreadLeft();
        unloadOrphanedLibrariesOutsideTheLock();
    } catch (const std::exception& error) {
        runningDeferredWork = false;
        logMessage(NAVU_LOG_ERROR, "navu::plugin2  Abschluss des Aufrufs gescheitert: ", error.what());
    }
}

void cancelDeferredWork(const void* owner) {
    std::vector<DeferredWork>& work = deferredWork();
    work.erase(std::remove_if(work.begin(), work.end(), [&](const DeferredWork& item) { return item.owner == owner; }),
               work.end());
}

std::size_t closeLibraryForOtherThreads() {
    closedForOtherThreads = true;
    closingOnThisThread = true;
    return threadsInOperations - (operationDepth > 0 ? 1 : 0);
}

void unloadOrphanedLibrariesOutsideTheLock() {
    std::vector<std::unique_ptr<navu::tools::SharedLib>> unloading = takeLibrariesToUnload();
    if (unloading.empty()) {
        return;
    }
    // Unloading runs the libraries' static destructors, which may hand
    // libraries to the deferred unload again.
    const ForeignCall loader;
    unloading.clear();
}

}  // namespace navu::plugin2::detail
