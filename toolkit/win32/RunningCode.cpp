#include "toolkit/RunningCode.h"

#include <unwind.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>

namespace navu::tools {

namespace {

HMODULE moduleHolding(const void* address) {
    HMODULE module = nullptr;
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(address), &module) == 0) {
        return nullptr;
    }
    return module;
}

struct StackWalk {
    HMODULE module;
    bool found = false;
    bool complete = true;
    int frames = 0;
};

_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* argument) {
    auto* walk = static_cast<StackWalk*>(argument);
    int beforeInstruction = 0;
    const _Unwind_Ptr instruction = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (instruction == 0) {
        return _URC_END_OF_STACK;
    }
    // A return address points behind its call, which may be the first byte
    // after the module's code.
    const auto* inCall = reinterpret_cast<const char*>(instruction) - (beforeInstruction != 0 ? 0 : 1);
    if (moduleHolding(inCall) == walk->module) {
        walk->found = true;
        return _URC_END_OF_STACK;
    }
    constexpr int kFramesAtMost = 1024;
    if (++walk->frames >= kFramesAtMost) {
        walk->complete = false;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

}  // namespace

// The system's stack walk follows frame pointers, which optimised 32-bit code
// does not keep; the unwinder of the exception handling follows the unwind
// tables every module of this build carries, so it meets every live frame.
bool isModuleOnThisThreadsStack(const void* codeAddress) {
    StackWalk walk{moduleHolding(codeAddress)};
    if (walk.module == nullptr) {
        return true;
    }
    _Unwind_Backtrace(&visitFrame, &walk);
    return walk.found || !walk.complete;
}

std::vector<unsigned long> threadsOfThisProcess() {
    std::vector<unsigned long> threads;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return threads;
    }
    const DWORD self = ::GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) {
            threads.push_back(entry.th32ThreadID);
        }
        entry.dwSize = sizeof entry;
    }
    ::CloseHandle(snapshot);
    std::sort(threads.begin(), threads.end());
    return threads;
}

}  // namespace navu::tools
