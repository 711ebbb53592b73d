/*
 * Runs a program to its end or its time limit and returns its exit code together with the standard
 * output and error it wrote to one shared pipe. The child is created suspended, put in a job
 * object and only then resumed; a second thread drains the pipe while the caller waits for the
 * process. Ending the job closes the remaining write ends, which lets that thread finish before
 * the result is returned. The other functions quote command line words, make a crashing process
 * end without a dialog box, and find the running program's own path.
 */
#include "toolkit/ChildProcess.h"

#include <windows.h>

#include <thread>

namespace navu::tools {

namespace {

// A handle closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle; }
    HANDLE* out() { return &handle; }
    // Both values stand for failure: CreateJobObject returns null, CreateFile
    // INVALID_HANDLE_VALUE.
    bool valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    void reset() {
        if (valid()) {
            ::CloseHandle(handle);
        }
        // Cleared so that the destructor does not close a handle that was reset early a second
        // time.
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

// The exception code becomes the exit code, so an access violation reaches a waiting parent as
// 0xC0000005.
LONG WINAPI endProcess(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Call it directly after the failed call, as another system call may replace the error code.
std::string lastErrorText(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(::GetLastError());
}

}  // namespace

// Backslashes are special only before a quote, so they are counted until the next character
// decides. One backslash before a quote becomes three and the quote; an empty word becomes a pair
// of quotes.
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
        result.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        result += character;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep them from escaping
    // it.
    result.append(2 * backslashes, '\\');
    return result + "\"";
}

ChildProcessEnd runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                unsigned long timeoutMilliseconds, std::size_t outputLimit) {
    ChildProcessEnd end;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readOutput;
    Handle writeOutput;
    if (!::CreatePipe(readOutput.out(), writeOutput.out(), &inheritable, 0) ||
        !::SetHandleInformation(readOutput.get(), HANDLE_FLAG_INHERIT, 0)) {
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

    std::string commandLine = commandLineWord(program);
    for (const std::string& argument : arguments) {
        commandLine += " " + commandLineWord(argument);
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
    // The parent's own write end must go, or ReadFile would never report the end of the output.
    writeOutput.reset();

    std::string output;
    std::thread reader([&output, &readOutput, outputLimit]() {
        char buffer[4096];
        DWORD count = 0;
        while (::ReadFile(readOutput.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
            // Reading goes on past the limit, as a full pipe would block the child. With a limit
            // of 5000 and full reads, the second keeps 904 bytes.
            if (output.size() < outputLimit) {
                output.append(buffer, std::min<std::size_t>(count, outputLimit - output.size()));
            }
        }
    });
    const DWORD waited = ::WaitForSingleObject(processHandle.get(), timeoutMilliseconds);
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(processHandle.get(), &code);
        end.kind = ChildProcessEnd::Kind::exited;
        end.exitCode = code;
    } else {
        end.kind = ChildProcessEnd::Kind::timedOut;
    }
    // Whatever the child left running goes with it, and with it the last
    // holders of its output.
    ::TerminateJobObject(job.get(), 1);
    // The output belongs to the reader until this join.
    reader.join();
    end.output = std::move(output);
    return end;
}

void endOnUnhandledException() {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(&endProcess);
}

std::string currentProgramPath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns the full buffer size, so only a smaller length is complete;
        // otherwise the buffer doubles, from 260 to 520 and on. A failure returns 0 and gives an
        // empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace navu::tools
