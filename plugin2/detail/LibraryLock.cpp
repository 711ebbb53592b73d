#include "plugin2/detail/LibraryLock.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "plugin2/detail/ForkHandlers.h"
#include "plugin2/detail/LibraryLog.h"
#include "toolkit/Logger.h"
#include "toolkit/NavuSettings.h"

namespace navu::plugin2::detail {

namespace {

struct PendingMessage {
    std::thread::id thread;
    navu::tools::Logger* logger;
    navu_log_level_t level;
    std::string text;
};

// The state the lock guards beside the library's own: what threads composed
// under it, and what a forked child must forget. Never destroyed.
struct LockState {
    std::mutex mutex;
    std::condition_variable stepEnded;
    std::vector<PendingMessage> pendingMessages;
    std::vector<void (*)()> childResets;
};

void prepareFork();
void afterForkInParent();
void afterForkInChild();
bool deferWhileLocked(navu::tools::Logger& logger, navu_log_level_t level, const std::string& text);

LockState& lockState() {
    static LockState* const kState = [] {
        auto* made = new LockState();
        // The toolkit's handlers come first, so that a fork takes this lock
        // before the toolkit's, in the order the library takes them.
        navu::tools::NavuSettings();  // NOLINT(bugprone-unused-raii): made for its fork handlers
        navu::tools::Logger::getInstance("navu.plugin2");
        installForkHandlers(&prepareFork, &afterForkInParent, &afterForkInChild);
        // The toolkit logs under this lock too (directory listings, the
        // settings): its messages wait in the same queue, in their order.
        navu::tools::Logger::setDeferral(&deferWhileLocked);
        // Where this library is unloaded alone, the toolkit must not call
        // into its unmapped code.
        std::atexit([] { navu::tools::Logger::setDeferral(nullptr); });
        return made;
    }();
    return *kState;
}

// The lock is held briefly and never while foreign code runs, so taking it
// before a fork waits for no plugin; the child then finds it free.
void prepareFork() {
    if (libraryLockDepth == 0) {
        lockState().mutex.lock();
    }
}

void afterForkInParent() {
    if (libraryLockDepth == 0) {
        lockState().mutex.unlock();
    }
}

void afterForkInChild() {
    LockState& state = lockState();
    const std::thread::id self = std::this_thread::get_id();
    state.pendingMessages.erase(std::remove_if(state.pendingMessages.begin(), state.pendingMessages.end(),
                                               [&](const PendingMessage& message) { return message.thread != self; }),
                                state.pendingMessages.end());
    for (void (*reset)() : state.childResets) {
        reset();
    }
    // The condition variable may have had waiters that do not exist here.
    new (&state.stepEnded) std::condition_variable();
    if (libraryLockDepth == 0) {
        state.mutex.unlock();
    }
}

// Runs on the thread that logs, so the depth tells whether it holds the lock.
bool deferWhileLocked(navu::tools::Logger& logger, navu_log_level_t level, const std::string& text) {
    if (libraryLockDepth == 0) {
        return false;
    }
    lockState().pendingMessages.push_back(PendingMessage{std::this_thread::get_id(), &logger, level, text});
    return true;
}

}  // namespace

std::mutex& libraryMutex() {
    return lockState().mutex;
}

std::condition_variable& libraryStepEnded() {
    return lockState().stepEnded;
}

void acquireLibraryLock() {
    lockState().mutex.lock();
}

void releaseLibraryLock() {
    LockState& state = lockState();
    if (state.pendingMessages.empty()) {
        state.mutex.unlock();
        return;
    }
    std::vector<PendingMessage> mine;
    const std::thread::id self = std::this_thread::get_id();
    const auto others = std::stable_partition(state.pendingMessages.begin(), state.pendingMessages.end(),
                                              [&](const PendingMessage& message) { return message.thread != self; });
    std::move(others, state.pendingMessages.end(), std::back_inserter(mine));
    state.pendingMessages.erase(others, state.pendingMessages.end());
    state.mutex.unlock();
    for (PendingMessage& message : mine) {
        message.logger->log(message.text, message.level);
    }
}

void deliverMessage(navu_log_level_t level, std::string text) {
    if (libraryLockDepth == 0) {
        libraryLogger()->log(text, level);
        return;
    }
    lockState().pendingMessages.push_back(
        PendingMessage{std::this_thread::get_id(), libraryToolsLogger(), level, std::move(text)});
}

void onForkChild(void (*reset)()) {
    std::vector<void (*)()>& resets = lockState().childResets;
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

}  // namespace navu::plugin2::detail
