#pragma once

#include <string>
#include <vector>

namespace tooltest {

// What one run of the navuplugin2 tool produced.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built tool with `arguments` and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);

// The lines of `text`, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tooltest
