/*
 * Runs a child process and hands what it writes to a watcher while it runs. The child writes into
 * two pipes, one for standard output and error together and one for reports, and a reader thread
 * per pipe fills a shared, bounded buffer. The caller's thread alone empties that buffer into the
 * watcher, then checks whether the child has ended and whether the watcher lets it go on. At the
 * end the job is terminated first, then the readers are joined, then the rest is delivered. Other
 * functions serve a program that is itself such a child.
 */
#include "toolkit/ChildProcess.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "toolkit/ChildProcessWatcher.h"

namespace navu::tools {

namespace {

// How long the caller's thread waits for the child's streams before it asks
// whether the child may go on.
constexpr DWORD kWatchMilliseconds = 10;
// A reader waits while this much it read is not taken yet: a child that
// writes without end never fills the caller's memory.
constexpr std::size_t kMostWaitingBytes = 1u << 20;

// A handle closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle; }
    // For calls that fill in a handle. It does not close a handle already held, so use it only on
    // an empty object.
    HANDLE* out() { return &handle; }
    // Failure comes in two forms: CreateFile returns INVALID_HANDLE_VALUE, CreateJobObject returns
    // null.
    bool valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    void reset() {
        if (valid()) {
            ::CloseHandle(handle);
        }
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

// The exception code becomes the exit code, so the parent can tell a crash: an access violation
// ends the process with 0xC0000005.
LONG WINAPI endProcess(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::string lastErrorText(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(::GetLastError());
}

// What the readers of the child's two streams took, until the caller's
// thread takes it.
class Arrivals {
public:
    // Waits while too much is not taken yet, unless `unbounded` was called.
    void add(bool isReport, const char* bytes, std::size_t size) {
        std::unique_lock<std::mutex> lock(mutex);
        // The bound is checked before appending, so one chunk may overshoot it: with 1048575 bytes
        // waiting, a full 65536 are still added.
        roomFreed.wait(lock, [&] { return waiting < kMostWaitingBytes || noBound; });
        (isReport ? reports : output).append(bytes, size);
        waiting += size;
        arrived.notify_one();
    }

    // Waits at most `milliseconds` for something to arrive, then takes all.
    void take(std::string& outputTaken, std::string& reportsTaken, DWORD milliseconds) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return waiting > 0; });
        outputTaken.swap(output);
        reportsTaken.swap(reports);
        output.clear();
        reports.clear();
        waiting = 0;
        roomFreed.notify_all();
    }

    // The child is ended: what its streams still hold is bounded by them,
    // and the readers must not wait for a taker.
    void unbounded() {
        // The flag changes under the mutex, as a reader between its test and its wait would
        // otherwise miss the wake-up and sleep on.
        const std::lock_guard<std::mutex> lock(mutex);
        noBound = true;
        roomFreed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::condition_variable roomFreed;
    std::string output;
    std::string reports;
    std::size_t waiting = 0;
    bool noBound = false;
};

void readAll(HANDLE stream, bool isReport, Arrivals& arrivals) {
    char buffer[65536];
    DWORD count = 0;
    // ReadFile fails once the last write end of the pipe is closed, which is the normal end of
    // this loop.
    while (::ReadFile(stream, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        arrivals.add(isReport, buffer, count);
    }
}

// Hands what arrived to `watcher`.
void deliver(Arrivals& arrivals, ChildProcessWatcher& watcher, DWORD milliseconds) {
    std::string output;
    std::string reports;
    arrivals.take(output, reports, milliseconds);
    if (!output.empty()) {
        watcher.output(output.data(), output.size());
    }
    if (!reports.empty()) {
        watcher.report(reports.data(), reports.size());
    }
}

// Keeps the first `limit` bytes of the output and ends the child at its deadline.
class LimitedWatcher final : public ChildProcessWatcher {
public:
    // The time runs from construction, so starting the child counts towards it.
    LimitedWatcher(unsigned long timeoutMilliseconds, std::size_t limit)
        : deadline(::GetTickCount64() + timeoutMilliseconds), limit(limit) {}

    void output(const char* bytes, std::size_t size) override {
        if (kept.size() < limit) {
            // With a limit of 10 and 8 bytes kept, a chunk of 5 adds 2. Later output is dropped
            // but still read, so the child does not block on a full pipe.
            kept.append(bytes, std::min(size, limit - kept.size()));
        }
    }
    void report(const char*, std::size_t) override {}
    bool goOn() override { return ::GetTickCount64() < deadline; }

    std::string kept;

private:
    ULONGLONG deadline;
    std::size_t limit;
};

}  // namespace

// Quotes a word so that the C runtime's argument parsing gives it back unchanged. An empty word
// becomes a pair of quotes, as it would otherwise vanish from the command line.
std::string commandLineWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) {
        return word;
    }
    std::string result = "\"";
    std::string::size_type backslashes = 0;
    for (char character : word) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote become three
        // backslashes and the quote, while a backslash before a letter stays single.
        result.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        result += character;
    }
    // Trailing backslashes are doubled, or the last one would escape the closing quote.
    result.append(2 * backslashes, '\\');
    return result + "\"";
}

// The watcher is called on the caller's thread only. When the child cannot be started, the end
// carries an error text and the watcher is not called.
ChildProcessEnd runWatchedChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& reportStreamWord, ChildProcessWatcher& watcher) {
    ChildProcessEnd end;
    // Both pipe ends are created inheritable; the read ends lose that again below, so they stay
    // with this process.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readOutput;
    Handle writeOutput;
    Handle readReports;
    Handle writeReports;
    if (!::CreatePipe(readOutput.out(), writeOutput.out(), &inheritable, 0) ||
        !::SetHandleInformation(readOutput.get(), HANDLE_FLAG_INHERIT, 0) ||
        !::CreatePipe(readReports.out(), writeReports.out(), &inheritable, 0) ||
        !::SetHandleInformation(readReports.get(), HANDLE_FLAG_INHERIT, 0)) {
        end.error = lastErrorText("CreatePipe");
        return end;
    }
    Handle nothing(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    Handle job(::CreateJobObjectA(nullptr, nullptr));
    if (!job.valid()) {
        end.error = lastErrorText("CreateJobObject");
        return end;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

    // An inherited handle has the same value in the child, so its decimal number can travel as an
    // argument; inheritedStreamDescriptor turns it back into a stream.
    const std::string reportStream = std::to_string(reinterpret_cast<std::uintptr_t>(writeReports.get()));
    std::string commandLine = commandLineWord(program);
    for (const std::string& argument : arguments) {
        commandLine +=
            " " + commandLineWord(!reportStreamWord.empty() && argument == reportStreamWord ? reportStream : argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing.get();
    startup.hStdOutput = writeOutput.get();
    startup.hStdError = writeOutput.get();
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so that nothing it starts escapes the job.
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
        end.error = lastErrorText("CreateProcess");
        return end;
    }
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    ::AssignProcessToJobObject(job.get(), processHandle.get());
    ::ResumeThread(threadHandle.get());
    // This process must drop its own write ends, and only after the child inherited them: while
    // they are open the readers see no end and the joins below would hang.
    writeOutput.reset();
    writeReports.reset();

    Arrivals arrivals;
    // Each pipe has its own thread, since a child blocked on one full pipe would never finish
    // writing to the other.
    std::thread outputReader([&] { readAll(readOutput.get(), false, arrivals); });
    std::thread reportReader([&] { readAll(readReports.get(), true, arrivals); });
    for (;;) {
        deliver(arrivals, watcher, kWatchMilliseconds);
        // Asked before goOn, so a child that has already ended counts as exited even when its
        // deadline has passed too.
        if (::WaitForSingleObject(processHandle.get(), 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(processHandle.get(), &code);
            end.kind = ChildProcessEnd::Kind::exited;
            end.exitCode = code;
            break;
        }
        if (!watcher.goOn()) {
            end.kind = ChildProcessEnd::Kind::timedOut;
            break;
        }
    }
    // Whatever the child left running goes with it, and with it the last
    // holders of its streams; what they still hold is handed over.
    ::TerminateJobObject(job.get(), 1);
    // Must come before the joins: a reader waiting for room would otherwise never wake, as this
    // thread is the only one that takes.
    arrivals.unbounded();
    outputReader.join();
    reportReader.join();
    deliver(arrivals, watcher, 0);
    return end;
}

ChildProcessEnd runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                unsigned long timeoutMilliseconds, std::size_t outputLimit) {
    LimitedWatcher watcher(timeoutMilliseconds, outputLimit);
    // The empty report word means no argument is replaced by the handle number.
    ChildProcessEnd end = runWatchedChildProcess(program, arguments, std::string(), watcher);
    end.output = std::move(watcher.kept);
    return end;
}

// Returns -1 for an empty word or one with anything after the number. The descriptor takes over
// the handle, so closing it closes both.
int inheritedStreamDescriptor(const std::string& word) {
    char* rest = nullptr;
    const unsigned long long value = std::strtoull(word.c_str(), &rest, 10);
    if (word.empty() || *rest != '\0') {
        return -1;
    }
    return ::_open_osfhandle(static_cast<intptr_t>(value), _O_BINARY | _O_WRONLY);
}

void endOnUnhandledException() {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(&endProcess);
}

std::string currentProgramPath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path fills the whole buffer, so a length equal to the size means retry with
        // double, 260 then 520. A failed call gives 0 and so an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace navu::tools
