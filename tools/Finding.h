#pragma once

#include <string>

namespace navu::tool {

// One result of the doctor's checks: an error makes a plugin or a file
// unusable, a warning marks something that works differently than intended.
struct Finding {
    enum class Severity { Error, Warning };

    Severity severity = Severity::Error;
    // The file concerned, relative to the checked directory.
    std::string file;
    // A short name of the check ("load", "version", "factory-function", ...).
    std::string check;
    std::string message;
};

inline const char* severityName(Finding::Severity severity) {
    return severity == Finding::Severity::Error ? "error" : "warning";
}

}  // namespace navu::tool
