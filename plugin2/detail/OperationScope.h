#pragma once

// Internal to navuplugin2.

#include <functional>

namespace navu::plugin2::detail {

// One public operation of the library: holds the library lock while it
// lives and knows whether it was called back from plugin code that another
// operation called (nested) or from inside the loader. Where the outermost
// operation ends normally, the work nested operations deferred runs, the
// anchors the thread no longer needs are given up and the libraries no code
// needs any more are unloaded.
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

    // Runs `work` where the outermost operation ends; a second request with
    // the same `owner` and `kind` before then is the same request. Work
    // asked for by deferred work itself is refused: false, and `work` is
    // dropped.
    bool defer(const void* owner, int kind, std::function<void()> work);

private:
    void finishOutermost();

    bool nested;
    int uncaughtExceptionsAtStart;
};

// Drops the deferred work of `owner`, which is going away.
void cancelDeferredWork(const void* owner);

}  // namespace navu::plugin2::detail
