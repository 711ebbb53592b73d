#pragma once

#include <string>

#include "tools/doctor/DoctorCheck.h"

namespace navu::cli {

// One result of the doctor's checks: an error makes a plugin or a file
// unusable, a warning marks something that works differently than intended,
// an information says what the library does with a file the deployer may
// have left there on purpose.
struct Finding {
    enum class Severity { error, warning, information };

    Severity severity = Severity::error;
    // The file concerned, relative to the checked directory.
    std::string file;
    DoctorCheck check = DoctorCheck::name;
    std::string message;
};

inline const char* severityName(Finding::Severity severity) {
    switch (severity) {
        case Finding::Severity::error:
            return "error";
        case Finding::Severity::warning:
            return "warning";
        case Finding::Severity::information:
            break;
    }
    return "information";
}

}  // namespace navu::cli
