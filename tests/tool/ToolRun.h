#pragma once

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace tooltest {

// What one run of the navuplugin2 tool produced.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
#ifndef _WIN32
    // The processor time the tool and the processes it waited for took.
    double cpuSeconds = 0;
    // The largest resident set of the tool or of a process it waited for.
    long peakResidentKilobytes = 0;
#endif
};

// Runs the built tool with `arguments` and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);

#ifndef _WIN32
// The tool's command line for exec: its path, then `arguments`. The pointers
// point into `words`, which must outlive them.
std::vector<char*> toolCommandLine(const std::vector<std::string>& arguments, std::vector<std::string>& words);

// Starts the built tool with `arguments`, its standard output and standard
// error going to the files `outPath` and `errPath` (created or emptied), and
// returns its process id without waiting for it. Throws when it cannot start.
pid_t startTool(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath);

// Runs the built tool as runTool does, but with its standard input and
// standard error closed, as the shell's "<&- 2>&-" leaves them.
ToolRun runToolWithClosedStreams(const std::vector<std::string>& arguments);

// Whether process `pid` is gone: ended, or ended and waiting to be reaped.
bool processIsGone(pid_t pid);
#endif

#ifndef _WIN32
// Runs the built tool with `arguments`, its standard error a terminal of
// its own and its standard output a file, and returns what each received.
ToolRun runToolOnTerminal(const std::vector<std::string>& arguments);
#endif

// The lines of `text`, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tooltest
