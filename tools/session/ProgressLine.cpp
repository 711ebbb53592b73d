/*
 * Keeps one status line on standard error by returning to the first column and erasing the line
 * before each new text. The terminal is tested once, at construction.
 */
#include "tools/session/ProgressLine.h"

#include <iostream>

#include "tools/cli/TextEscape.h"

namespace navu::cli {

namespace {

// Fewer files pass too quickly to need it.
constexpr std::size_t kFewestShown = 4;
constexpr std::size_t kWidestName = 60;

}  // namespace

ProgressLine::ProgressLine() : enabled(standardErrorIsTerminal()) {}

void ProgressLine::show(std::size_t index, std::size_t count, const std::string& what) {
    if (!enabled || count < kFewestShown) {
        return;
    }
    std::string name = escapeControlBytes(what);
    // Measured after escaping, which can lengthen the name. A 70-byte name becomes "..." and its
    // last 57 bytes, 60 in all.
    if (name.size() > kWidestName) {
        name = "..." + name.substr(name.size() - kWidestName + 3);
    }
    std::cerr << "\r\033[K" << (index + 1) << "/" << count << " " << name << std::flush;
    shown = true;
}

void ProgressLine::clear() {
    if (shown) {
        std::cerr << "\r\033[K" << std::flush;
        shown = false;
    }
}

}  // namespace navu::cli
