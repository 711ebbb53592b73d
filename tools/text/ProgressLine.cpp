#include "tools/text/ProgressLine.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tools/text/Table.h"
#include "tools/text/TextEscape.h"

namespace navu::cli {

namespace {

// Fewer files pass too quickly to need it.
constexpr std::size_t kFewestShown = 4;
constexpr std::size_t kWidestName = 60;

bool terminalTakesEscapes() {
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

}  // namespace

ProgressLine::ProgressLine() : enabled(standardErrorIsTerminal()), escapes(terminalTakesEscapes()) {}

void ProgressLine::show(std::size_t index, std::size_t count, const std::string& what) {
    if (!enabled || count < kFewestShown) {
        return;
    }
    std::string name = escapeControlBytes(what);
    if (name.size() > kWidestName) {
        name = "..." + name.substr(name.size() - kWidestName + 3);
    }
    rewrite(std::to_string(index + 1) + "/" + std::to_string(count) + " " + name);
}

void ProgressLine::clear() {
    if (shownWidth > 0) {
        rewrite("");
    }
}

void ProgressLine::rewrite(const std::string& text) {
    const std::size_t width = displayWidth(text);
    if (escapes) {
        std::cerr << "\r\033[K" << text;
    } else {
        std::cerr << '\r' << text;
        if (width < shownWidth) {
            std::cerr << std::string(shownWidth - width, ' ') << '\r' << text;
        }
    }
    std::cerr << std::flush;
    shownWidth = width;
}

}  // namespace navu::cli
