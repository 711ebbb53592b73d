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
};

// Runs the built tool with `arguments` and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);

#ifndef _WIN32
// Starts the built tool with `arguments`, its standard output and standard
// error going to the files `outPath` and `errPath` (created or emptied), and
// returns its process id without waiting for it. Throws when it cannot start.
pid_t startTool(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath);
#endif

#ifndef _WIN32
// Runs the built tool with `arguments`, its standard error a terminal of
// its own and its standard output a file, and returns what each received.
ToolRun runToolOnTerminal(const std::vector<std::string>& arguments);
#endif

// The lines of `text`, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tooltest
