/*
 * Starts the built tool as a child process, waits for it and gathers its output and status in a
 * ToolRun. Standard output goes to a temporary file, not a pipe, so the tool cannot block on a
 * full pipe while the test waits; the file is read after the tool has ended. On POSIX systems the
 * runners share spawnTool for the start and waitForTool for the end, and differ in where standard
 * error goes. Windows has only runTool, built on CreateProcess.
 */
#include "tests/tool/ToolRun.h"

#ifdef _WIN32
#include <windows.h>

#include "toolkit/ChildProcess.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the tool the
// test's environment as it stands at that moment.
extern char** environ;
#endif

namespace tooltest {

namespace {

#ifdef _WIN32

// A temporary file that receives one output stream of the tool, opened as a
// handle the tool inherits.
class CaptureFile {
public:
    CaptureFile() {
        char directory[MAX_PATH + 1];
        char name[MAX_PATH + 1];
        // With 0 as its number, GetTempFileNameA picks an unused name and creates the file, which
        // reserves the name.
        if (::GetTempPathA(sizeof(directory), directory) == 0 || ::GetTempFileNameA(directory, "nvt", 0, name) == 0) {
            throw std::runtime_error("cannot create a temporary file");
        }
        path = name;
        // Without the inheritable flag the tool would not receive the handle, even though
        // CreateProcessA is told to pass handles on.
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle = ::CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // A constructor that throws is not followed by the destructor, so the file has to be
        // deleted here.
        if (handle == INVALID_HANDLE_VALUE) {
            ::DeleteFileA(name);
            throw std::runtime_error("cannot open a temporary file");
        }
    }
    ~CaptureFile() {
        // The handle goes first, because it was opened without sharing for deletion and would keep
        // the file from being deleted.
        closeHandle();
        ::DeleteFileA(path.c_str());
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    HANDLE writeHandle() const { return handle; }
    void closeHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            // The reset makes a second call do nothing: runTool closes the handle before reading,
            // and the destructor calls this again.
            handle = INVALID_HANDLE_VALUE;
        }
    }
    // The text with LF line ends: the tool's text-mode streams end each line
    // with CR LF on Windows.
    std::string content() const {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        std::string lines = text.str();
        // In "a\r\nb" the pair is found at 1 and one character is erased there, which leaves
        // "a\nb"; the search goes on from 1. A CR without LF behind it stays.
        for (std::string::size_type position = lines.find("\r\n"); position != std::string::npos;
             position = lines.find("\r\n", position)) {
            lines.erase(position, 1);
        }
        return lines;
    }

private:
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

#else

// A temporary file that receives one output stream of the tool.
class CaptureFile {
public:
    CaptureFile() {
        // The name must be a writable array, since mkstemp replaces the X characters in place. It
        // also creates the file, and the descriptor can be closed because the tool opens the file
        // by name.
        char name[] = "/tmp/navutoolXXXXXX";
        const int descriptor = ::mkstemp(name);
        if (descriptor < 0) {
            throw std::runtime_error("cannot create a temporary file");
        }
        ::close(descriptor);
        path = name;
    }
    ~CaptureFile() { ::unlink(path.c_str()); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    const std::string& name() const { return path; }
    std::string content() const {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

private:
    std::string path;
};

#endif

}  // namespace

#ifdef _WIN32

ToolRun runTool(const std::vector<std::string>& arguments) {
    CaptureFile out;
    CaptureFile err;
    // CreateProcessA takes one string instead of a list, so each word passes through
    // commandLineWord before it is joined with a space.
    std::string commandLine = navu::tools::commandLineWord(NAVU_TOOL_PATH);
    for (const std::string& argument : arguments) {
        commandLine += " " + navu::tools::commandLineWord(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.writeHandle();
    startup.hStdError = err.writeHandle();
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
        throw std::runtime_error("cannot start " NAVU_TOOL_PATH);
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    const bool known = ::GetExitCodeProcess(process.hProcess, &exitCode) != 0;
    ::CloseHandle(process.hProcess);
    // The test's own handles are closed before the files are read; the tool's went with its
    // process.
    out.closeHandle();
    err.closeHandle();
    ToolRun run;
    run.status = known ? static_cast<int>(exitCode) : -1;
    run.out = out.content();
    run.err = err.content();
    return run;
}

#else

std::vector<char*> toolCommandLine(const std::vector<std::string>& arguments, std::vector<std::string>& words) {
    // All words are in place before the first pointer is taken, because a growing vector would
    // move the strings and leave the pointers dangling.
    words.assign({NAVU_TOOL_PATH});
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // The exec functions find the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

namespace {

// Starts the tool with its standard output to `outPath` (created or emptied)
// and its standard error to `errPath`, opened with `errFlags`; with an empty
// `errPath` standard error and standard input are closed.
pid_t spawnTool(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath,
                int errFlags) {
    // These actions are carried out in the child, in the order added, so the test's own streams
    // stay as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errPath.empty()) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    } else {
        // The mode 0600 matters only when errFlags includes O_CREAT; the run on a terminal opens
        // an existing device.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), errFlags, 0600);
    }
    std::vector<std::string> words;
    std::vector<char*> argv = toolCommandLine(arguments, words);
    pid_t child = 0;
    // The error comes back as the result, and child is of use only when that is 0. The actions are
    // destroyed before the check, so the throw does not leak them.
    const int spawned = ::posix_spawn(&child, NAVU_TOOL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " NAVU_TOOL_PATH);
    }
    return child;
}

// Waits for the tool and notes its status and its use of the machine in `run`.
void waitForTool(pid_t child, ToolRun& run) {
    int status = 0;
    // wait4 fills this for the one child it reaps, so earlier runs in the same test process do not
    // add to the figures.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // User and system time are added: 1 s and 200000 µs with 0 s and 300000 µs give 1 + 0.5 = 1.5
    // seconds.
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakResidentKilobytes = usage.ru_maxrss;
}

}  // namespace

pid_t startTool(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath) {
    return spawnTool(arguments, outPath, errPath, O_WRONLY | O_CREAT | O_TRUNC);
}

ToolRun runTool(const std::vector<std::string>& arguments) {
    CaptureFile out;
    CaptureFile err;
    // The capture files outlive the child, since they are removed only when this function returns.
    const pid_t child = startTool(arguments, out.name(), err.name());
    ToolRun run;
    waitForTool(child, run);
    run.out = out.content();
    run.err = err.content();
    return run;
}

bool processIsGone(pid_t pid) {
    // Signal 0 delivers nothing and only checks the process. The errno test matters because a
    // process that exists but may not be signalled also makes kill fail.
    if (::kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // The third field is the state: "123 (tool) Z" leaves "Z", a process that has ended but is not
    // yet reaped. If the file cannot be opened, the field stays empty and the answer is false.
    for (int index = 0; index < 3 && stat >> field; ++index) {
    }
    return field == "Z";
}

ToolRun runToolWithClosedStreams(const std::vector<std::string>& arguments) {
    CaptureFile out;
    ToolRun run;
    // The empty error path closes both streams, so the flags 0 are not used and the run's err
    // stays empty.
    waitForTool(spawnTool(arguments, out.name(), "", 0), run);
    run.out = out.content();
    return run;
}

ToolRun runToolOnTerminal(const std::vector<std::string>& arguments) {
    // O_NOCTTY keeps the new terminal from becoming the test's controlling terminal.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        throw std::runtime_error("cannot open a pseudo terminal");
    }
    CaptureFile out;
    // The tool opens the other side of the terminal by its name, which works only after grantpt
    // and unlockpt.
    const pid_t child = spawnTool(arguments, out.name(), ::ptsname(terminal), O_RDWR | O_NOCTTY);
    ToolRun run;
    // The terminal holds the few lines of progress until the tool has ended;
    // then reading gives them and fails once the tool's side is closed.
    waitForTool(child, run);
    char buffer[4096];
    for (ssize_t count; (count = ::read(terminal, buffer, sizeof(buffer))) > 0;) {
        run.err.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(terminal);
    run.out = out.content();
    return run;
}

#endif

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A line feed at the end adds no empty line, but one in between does: "a\n\nb\n" gives "a", ""
    // and "b". Empty text gives no lines.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tooltest
