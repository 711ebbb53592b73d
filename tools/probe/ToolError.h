#pragma once

#include <stdexcept>
#include <string>

namespace navu::cli {

// An error of the tool's own (a missing directory, an unknown name, output
// that cannot be written): the tool reports it as one line on standard error
// and exits with status 2.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace navu::cli
