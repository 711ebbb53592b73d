#pragma once

#include <cstddef>
#include <string>

namespace navu::cli {

// One line of progress on standard error, rewritten in place, while the tool
// works through many plugin files; shown only when standard error is a
// terminal, so scripts and logs never see it.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine() { clear(); }

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Working on item `index` (from 0) of `count`, named `what`.
    void show(std::size_t index, std::size_t count, const std::string& what);
    // Removes the line.
    void clear();

private:
    bool enabled;
    bool shown = false;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace navu::cli
