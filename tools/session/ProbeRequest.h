#pragma once

#include <string>
#include <vector>

namespace navu::cli {

// A piece of work that runs plugin code, described so that a probe process
// can do it: by fork on POSIX systems, by a new process of the tool itself on
// Windows. `kind` names the work ("register", "doctor", "resolve",
// "inventory-raw"), `arguments` are its texts.
struct ProbeRequest {
    std::string kind;
    std::vector<std::string> arguments;
};

}  // namespace navu::cli
