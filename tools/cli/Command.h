#pragma once

#include <ostream>

namespace CLI {
class App;
}

namespace navu::cli {

class LibraryLogCapture;

// One subcommand of the tool. It registers its options on construction and
// runs once they are parsed.
class Command {
public:
    virtual ~Command() = default;

    // The parser of this subcommand; parsed() tells whether it was chosen.
    virtual const CLI::App& parser() const = 0;
    // Runs the command, writing its report to `out`; returns the exit status.
    // Errors of the tool's own are thrown as ToolError.
    virtual int run(std::ostream& out, LibraryLogCapture& log) = 0;
};

}  // namespace navu::cli
