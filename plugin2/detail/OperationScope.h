#pragma once

// Internal to navuplugin2.

#include <cstddef>
#include <functional>

#include "plugin2/detail/LibraryLock.h"

namespace navu::plugin2::detail {

// One public operation of the library: holds the library lock while it
// lives, except where it calls code the library does not own (ForeignCall)
// and after endHoldInside, and knows whether the same thread called it back
// from such code while another operation runs (nested) or from inside the
// loader.
// Where the outermost operation of a thread ends normally, the work its
// nested operations deferred runs, the anchors the thread no longer needs
// are given up and the libraries no code needs any more are unloaded, with
// the lock given up around the loader.
class OperationScope {
public:
    OperationScope();
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    bool isNested() const { return nested; }
    // Called from a constructor or destructor of a library's statics, which
    // run inside the loader.
    bool isInsideLoader() const;
    // Once the destruction of the service factory has begun, every
    // operation but those of the destroying thread returns at once.
    bool isRefused() const;

    // Called inside `call` once the code it gave the lock up for has done
    // what the operation needed it for: the operation takes the lock no
    // more (nor does `call`), and its end takes it only for work left to
    // it. The caller then touches no state the lock guards. False, with
    // nothing changed, where the lock is held deeper than by this operation,
    // so that `call` must take it back.
    bool endHoldInside(ForeignCall& call);

    // Runs `work` where the outermost operation of this thread ends; a
    // second request with the same `owner` and `kind` before then is the
    // same request. Work asked for by deferred work itself is refused:
    // false, and `work` is dropped.
    bool defer(const void* owner, int kind, std::function<void()> work);

private:
    void finishOutermost();

    // The operation's hold of the library lock, which endHoldInside can end
    // before the operation does.
    class Hold {
    public:
        Hold() {
            if (libraryLockDepth++ == 0) {
                acquireLibraryLock();
            }
        }
        ~Hold() {
            if (held && --libraryLockDepth == 0) {
                releaseLibraryLock();
            }
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        bool held = true;
    };

    Hold hold;
    bool nested;
    int uncaughtExceptionsAtStart;
};

// Drops the deferred work of `owner`, which is going away.
void cancelDeferredWork(const void* owner);

// Refuses every later operation of other threads (the factory's destruction
// has begun) and answers how many other threads are inside an operation
// now: their calls are in flight. Called under the library lock.
std::size_t closeLibraryForOtherThreads();

// Unloads the libraries handed to the deferred unload, with the library
// lock given up around the loader.
void unloadOrphanedLibrariesOutsideTheLock();

}  // namespace navu::plugin2::detail
