#pragma once

#include <string>
#include <vector>

#include "toolkit/ToolsExport.h"

namespace navu::tools {

class ChildProcessWatcher;

// How a child process run by runChildProcess ended.
struct ChildProcessEnd {
    enum class Kind {
        // It ended by itself; `exitCode` tells how.
        exited,
        // It ran past its time limit and was ended with every process it started.
        timedOut,
        // It could not be started.
        failed
    };

    Kind kind = Kind::failed;
    unsigned long exitCode = 0;
    // What it wrote to standard output and standard error, at most `outputLimit` bytes.
    std::string output;
    // Why it could not be started.
    std::string error;
};

#ifdef _WIN32
// `word` as one word of a command line: quoted when it is empty or holds
// blanks or quotes, with the backslashes before a quote doubled, so that the
// C runtime splits it back into `word`.
NAVU_TOOLS_API std::string commandLineWord(const std::string& word);

// Starts `program` with `arguments` (each made a commandLineWord), its standard input empty and its standard output
// and error captured, and waits at most `timeoutMilliseconds` for it. The
// child and every process it starts belong to a job that ends with the
// caller, so none outlives it; whatever the child left running ends with the
// child. The wait is for the child's exit, not for the end of its output,
// which processes it left behind may hold open.
NAVU_TOOLS_API ChildProcessEnd runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                               unsigned long timeoutMilliseconds, std::size_t outputLimit);

// As runChildProcess, but the child has a report stream besides, a pipe
// whose writing end it inherits: the argument `reportStreamWord` is replaced
// by its name, which inheritedStreamDescriptor turns into a descriptor. What
// arrives on either stream goes to `watcher` as it comes, unbounded (the
// watcher keeps what it wants); the child runs until it exits or the watcher
// ends it (timedOut), and whatever it started ends with it.
NAVU_TOOLS_API ChildProcessEnd runWatchedChildProcess(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::string& reportStreamWord,
                                                      ChildProcessWatcher& watcher);

// In a child of runWatchedChildProcess: the C runtime's descriptor of the
// report stream named `name`, open for writing; -1 when `name` names none.
NAVU_TOOLS_API int inheritedStreamDescriptor(const std::string& name);

// The path of the running program's own file.
NAVU_TOOLS_API std::string currentProgramPath();

// From now on an exception no handler catches (an access violation, say)
// ends the process at once with the exception's code as its exit code: no
// error box, no debugger, no wait. For a process that runs code it cannot trust.
NAVU_TOOLS_API void endOnUnhandledException();
#endif

}  // namespace navu::tools
