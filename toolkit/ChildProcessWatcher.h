#pragma once

#include <cstddef>

namespace navu::tools {

// What runWatchedChildProcess tells its caller while the child runs, on the
// caller's own thread, and what it asks it.
class ChildProcessWatcher {
public:
    virtual ~ChildProcessWatcher() = default;

    // The child wrote `bytes` to its standard output or error.
    virtual void output(const char* bytes, std::size_t size) = 0;
    // The child wrote `bytes` to its report stream.
    virtual void report(const char* bytes, std::size_t size) = 0;
    // Whether the child may run on; asked after each delivery and at least
    // every few milliseconds. False ends it with every process it started.
    virtual bool goOn() = 0;
};

}  // namespace navu::tools
