#include "tools/session/FileOutcome.h"

#include <cmath>
#include <sstream>

namespace navu::cli {

std::string describeSeconds(double seconds) {
    // The classic locale keeps the decimal point whatever the global locale is; 2.50 gives "2.5
    // s".
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << seconds << " s";
    return text.str();
}

std::string FileOutcome::failureKind() const {
    switch (end) {
        case ProbeEnd::Kind::Reported:
            return registration.registered ? "" : "refused";
        case ProbeEnd::Kind::TimedOut:
            return "timed-out";
        case ProbeEnd::Kind::Crashed:
            return "crashed";
        case ProbeEnd::Kind::Exited:
            return "exited";
        case ProbeEnd::Kind::Failed:
            break;
    }
    return "probe-failed";
}

std::string FileOutcome::failure() const {
    switch (end) {
        case ProbeEnd::Kind::Reported: {
            if (registration.registered) {
                return "";
            }
            std::string reasons;
            for (const std::string& message : registration.failureMessages) {
                reasons += (reasons.empty() ? "" : "; ") + message;
            }
            return reasons.empty() ? "the library did not register it" : reasons;
        }
        case ProbeEnd::Kind::TimedOut:
            return "did not finish initialising in " + describeSeconds(limitSeconds);
        case ProbeEnd::Kind::Crashed:
            return "crashed while it was loaded or initialised (" + endDescription + ")";
        case ProbeEnd::Kind::Exited:
            return "ended the process while it was loaded or initialised (" + endDescription + ")";
        case ProbeEnd::Kind::Failed:
            break;
    }
    return "could not be probed: " + endDescription;
}

}  // namespace navu::cli
