#pragma once

#include <cstddef>

namespace navubench {

// Counts the bytes that the replaced global operator new and operator delete
// of the benchmark binary hand out and take back (as the allocator sizes the
// blocks) while counting is on. Plugins and the libraries allocate through
// the same operators. Single-threaded, like the benchmarks.
class HeapCounter {
public:
    // Starts counting from zero.
    static void start();
    static void stop();
    // Bytes allocated minus bytes freed since start().
    static std::ptrdiff_t liveBytes();
};

}  // namespace navubench
