#pragma once

#include <cstddef>
#include <functional>

namespace navutest {

// Runs `work` on a new thread with a stack of `stackBytes` and waits for it to
// end; an exception that leaves `work` is thrown again on the calling thread.
// Throws std::runtime_error when no such thread can be started.
void runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace navutest
