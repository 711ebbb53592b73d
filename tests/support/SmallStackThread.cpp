/*
 * Runs a callable on a thread with a chosen stack size and hands its exception back. The
 * ThreadWork lives on the caller's stack and the thread gets its address, so the caller must wait
 * for the thread's end before it returns or reads the stored failure.
 */
#include "tests/support/SmallStackThread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <exception>
#include <stdexcept>

namespace navutest {

namespace {

struct ThreadWork {
    const std::function<void()>& work;
    std::exception_ptr failure;
};

void runWork(ThreadWork& threadWork) {
    try {
        threadWork.work();
    } catch (...) {
        // An exception that left the thread's entry function would end the process, so it is
        // stored here.
        threadWork.failure = std::current_exception();
    }
}

#ifdef _WIN32
DWORD WINAPI threadMain(void* argument) {
    runWork(*static_cast<ThreadWork*>(argument));
    return 0;
}
#else
void* threadMain(void* argument) {
    runWork(*static_cast<ThreadWork*>(argument));
    return nullptr;
}
#endif

}  // namespace

void runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
    ThreadWork threadWork{work, nullptr};
#ifdef _WIN32
    // Without the reservation flag, stackBytes would set the committed size and not the reserved
    // one.
    HANDLE thread =
        ::CreateThread(nullptr, stackBytes, threadMain, &threadWork, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        throw std::runtime_error("CreateThread failed");
    }
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const int sizeError = pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    // A rejected size skips pthread_create, so both failures reach the one throw below after the
    // attributes are destroyed.
    const int startError = sizeError != 0 ? sizeError : pthread_create(&thread, &attributes, threadMain, &threadWork);
    pthread_attr_destroy(&attributes);
    if (startError != 0) {
        throw std::runtime_error("no thread with the requested stack size");
    }
    pthread_join(thread, nullptr);
#endif
    if (threadWork.failure) {
        std::rethrow_exception(threadWork.failure);
    }
}

}  // namespace navutest
