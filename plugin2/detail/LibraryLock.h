#pragma once

// Internal to navuplugin2: the one lock of the library's state, the way a
// thread gives it up while code the library does not own runs, and the
// condition on which a thread waits for another thread's step to end.

#include <condition_variable>
#include <mutex>
#include <string>

#include "plugin2/iface/navu_log_level_t.h"
#include "toolkit/detail/FastThreadLocal.h"

namespace navu::plugin2::detail {

// How deep this thread holds the library lock; 0 when it holds it not.
// Trivially destructible, so that it registers nothing for the end of a thread.
NAVU_FAST_THREAD_LOCAL inline int libraryLockDepth = 0;

// Never destroyed: services may still be deleted, and plugin code may still
// call, while the statics of the process are torn down.
std::mutex& libraryMutex();

// Takes the mutex for a thread that held it not, and gives it up again,
// delivering the messages the thread composed meanwhile.
void acquireLibraryLock();
void releaseLibraryLock();

// Holds the library lock for its scope; nests on a thread that holds it.
class LibraryLock {
public:
    LibraryLock() {
        if (libraryLockDepth++ == 0) {
            acquireLibraryLock();
        }
    }
    ~LibraryLock() {
        if (--libraryLockDepth == 0) {
            releaseLibraryLock();
        }
    }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
};

// Gives up the library lock, however deep this thread holds it, for the
// scope of a call of code the library does not own (a plugin's entry point
// or factory, an observer, the loader, the log sink), and takes it back as
// deep afterwards. What that code may have changed meanwhile is for the
// caller to check again.
class ForeignCall {
public:
    ForeignCall() : depth(libraryLockDepth) {
        if (depth > 0) {
            libraryLockDepth = 0;
            releaseLibraryLock();
        }
    }
    ~ForeignCall() {
        if (depth > 0) {
            acquireLibraryLock();
            libraryLockDepth = depth;
        }
    }
    ForeignCall(const ForeignCall&) = delete;
    ForeignCall& operator=(const ForeignCall&) = delete;

    // Leaves the lock given up where the scope ends, when it was held one
    // level deep; false, with nothing changed, otherwise.
    bool leaveGivenUp() {
        if (depth != 1) {
            return false;
        }
        depth = 0;
        return true;
    }

private:
    int depth;
};

inline bool holdsLibraryLock() {
    return libraryLockDepth > 0;
}

// Signalled whenever a step another thread may wait for ends.
std::condition_variable& libraryStepEnded();

// Waits with the lock released until `done()` (read under the lock) holds;
// the calling thread holds the lock, and holds it as deep afterwards.
template <class Predicate>
void waitForLibrary(Predicate done) {
    if (done()) {
        return;
    }
    // The messages composed so far go out before the wait, not after it.
    { const ForeignCall deliverMessages; }
    std::unique_lock<std::mutex> lock(libraryMutex(), std::adopt_lock);
    libraryStepEnded().wait(lock, done);
    lock.release();
}

inline void notifyLibraryStepEnded() {
    libraryStepEnded().notify_all();
}

// Delivers `text` to the library logger now, or, on a thread that holds the
// library lock, once the thread gives it up: the sink is foreign code.
void deliverMessage(navu_log_level_t level, std::string text);

// Runs `reset` in a child process forked from a multi-threaded parent, with
// the library lock held by the child's only thread: it forgets what threads
// that do not exist in the child had begun.
void onForkChild(void (*reset)());

}  // namespace navu::plugin2::detail
