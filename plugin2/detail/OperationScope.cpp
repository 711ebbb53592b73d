#include "plugin2/detail/OperationScope.h"

#include <algorithm>
#include <atomic>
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

// How many items this thread deferred since it last ran its own; more than
// it has where another thread cancelled some meanwhile.
NAVU_FAST_THREAD_LOCAL std::size_t deferredByThisThread = 0;

// Guarded by the library lock, like the rest of what follows but
// operationsEndedWithoutLock, which the end of an operation that gave the
// lock up already counts: the threads inside operations are the difference
// (in the wrap-around arithmetic of std::size_t, since both only grow).
std::size_t threadsInOperations = 0;
std::atomic<std::size_t> operationsEndedWithoutLock{0};
bool closedForOtherThreads = false;
NAVU_FAST_THREAD_LOCAL bool closingOnThisThread = false;

std::vector<DeferredWork>& deferredWork() {
    static auto* const kWork = new std::vector<DeferredWork>();
    return *kWork;
}

// In a forked child only the forking thread is left.
void forgetOtherThreads() {
    const std::thread::id self = std::this_thread::get_id();
    std::vector<DeferredWork>& work = deferredWork();
    work.erase(std::remove_if(work.begin(), work.end(), [&](const DeferredWork& item) { return item.thread != self; }),
               work.end());
    threadsInOperations = operationDepth > 0 ? 1 : 0;
    operationsEndedWithoutLock.store(0, std::memory_order_relaxed);
}

}  // namespace

OperationScope::OperationScope() : nested(operationDepth > 0), uncaughtExceptionsAtStart(0) {
    ++operationDepth;
    if (!nested) {
        // The list of deferred work lives from the first operation on, not
        // from a teardown's first look at it, like the library's other kept objects.
        static const bool kPrepared = (deferredWork(), onForkChild(&forgetOtherThreads), true);
        static_cast<void>(kPrepared);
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
    // One whose hold ended early (a request whose factory function served)
    // takes the lock again only for work that may be left to it.
    if (!nested) {
        const bool workLeft = hasLibrariesToUnload() || hasAnchorsToLookAt() || deferredByThisThread > 0;
        if (workLeft && std::uncaught_exceptions() == uncaughtExceptionsAtStart &&
            !navu::tools::isLoaderRunningOnThisThread()) {
            const LibraryLock lock;
            finishOutermost();
        }
        if (hold.held) {
            --threadsInOperations;
        } else {
            operationsEndedWithoutLock.fetch_add(1, std::memory_order_release);
        }
    }
    --operationDepth;
}

bool OperationScope::endHoldInside(ForeignCall& call) {
    if (!call.leaveGivenUp()) {
        return false;
    }
    hold.held = false;
    return true;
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
    ++deferredByThisThread;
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
        deferredByThisThread = 0;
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
    const std::size_t inside = threadsInOperations - operationsEndedWithoutLock.load(std::memory_order_acquire);
    return inside - (operationDepth > 0 ? 1 : 0);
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
