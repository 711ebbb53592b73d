/*
 * Brackets each operation with the library lock and a depth count. Work queued by defer waits
 * until the outermost scope ends; its destructor then runs the queue, gives up anchors and unloads
 * libraries, all still under the lock. An outermost scope that ends by an exception or inside the
 * loader leaves this to a later one.
 */
#include "plugin2/detail/OperationScope.h"

#include <exception>
#include <utility>
#include <vector>

#include "plugin2/detail/LibraryLock.h"
#include "plugin2/detail/LibraryLog.h"
#include "plugin2/detail/ServiceAnchor.h"
#include "toolkit/RunningCode.h"

namespace navu::plugin2::detail {

namespace {

struct DeferredWork {
    const void* owner;
    int kind;
    std::function<void()> work;
};

// Guarded by the library lock, so they describe the thread that holds it.
int operationDepth = 0;
bool runningDeferredWork = false;

std::vector<DeferredWork>& deferredWork() {
    static auto* const work = new std::vector<DeferredWork>();
    return *work;
}

}  // namespace

OperationScope::OperationScope() : uncaughtExceptionsAtStart(0) {
    libraryMutex().lock();
    // Read before the increment, so only the scope that raises the depth from 0 is the outermost.
    nested = operationDepth > 0;
    ++operationDepth;
    if (!nested) {
        uncaughtExceptionsAtStart = std::uncaught_exceptions();
        // An exception leaving the constructor would skip the destructor, and the mutex would stay
        // locked and the depth raised.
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
    const bool workLeft = !deferredWork().empty() || hasLibrariesToUnload() || hasAnchorsToLookAt();
    // The count is compared with the one at the start, not with zero: a scope opened during
    // unwinding at 1 and closed at 1 ended normally, while 2 means it is being unwound itself.
    if (!nested && workLeft && std::uncaught_exceptions() == uncaughtExceptionsAtStart &&
        !navu::tools::isLoaderRunningOnThisThread()) {
        // Runs before the depth drops, so operations started from here are nested and do not
        // finish a second time.
        finishOutermost();
    }
    --operationDepth;
    libraryMutex().unlock();
}

bool OperationScope::isInsideLoader() const {
    return navu::tools::isLoaderRunningOnThisThread();
}

bool OperationScope::defer(const void* owner, int kind, std::function<void()> work) {
    if (runningDeferredWork) {
        return false;
    }
    // The first request's function is the one kept; a later duplicate is dropped but still
    // reported as accepted.
    for (const DeferredWork& waiting : deferredWork()) {
        if (waiting.owner == owner && waiting.kind == kind) {
            return true;
        }
    }
    deferredWork().push_back(DeferredWork{owner, kind, std::move(work)});
    return true;
}

void OperationScope::finishOutermost() {
    // The operation is over: deferred work runs as operations nested in it,
    // so that what it asks for in turn is refused instead of growing without end.
    try {
        std::vector<DeferredWork> work;
        // Swapped out, so that a cancelDeferredWork called by an item cannot move the elements
        // this loop walks over.
        work.swap(deferredWork());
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
        // Comes before the unloading, because giving up an anchor may add its library to the list.
        releaseAnchorsThisThreadLeft();
        unloadOrphanedLibraries();
    } catch (const std::exception& error) {
        // Left set, the flag would make defer refuse all later work.
        runningDeferredWork = false;
        logMessage(NAVU_LOG_ERROR, "navu::plugin2  Abschluss des Aufrufs gescheitert: ", error.what());
    }
}

void cancelDeferredWork(const void* owner) {
    std::vector<DeferredWork>& work = deferredWork();
    for (auto it = work.begin(); it != work.end();) {
        it = it->owner == owner ? work.erase(it) : std::next(it);
    }
}

}  // namespace navu::plugin2::detail
