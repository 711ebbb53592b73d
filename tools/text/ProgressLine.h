#pragma once

#include <cstddef>
#include <string>

namespace navu::cli {

// One line of progress on standard error, rewritten in place, while the tool
// works through many plugin files; shown only when standard error is a
// terminal, so scripts and logs never see it. A terminal that TERM calls
// "dumb" gets no escape sequences: the line is overwritten with blanks.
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
    // Writes `text` over the line shown so far.
    void rewrite(const std::string& text);

    bool enabled;
    bool escapes;
    // The characters the line shows; 0 when none is shown.
    std::size_t shownWidth = 0;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace navu::cli
