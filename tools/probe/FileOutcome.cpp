/*
 * Turns the end of a probe and the registration it reported into a short kind and a readable
 * reason. Both methods switch over the same ProbeEnd kinds, so a new kind needs a case in each.
 */
#include "tools/probe/FileOutcome.h"

#include <cmath>
#include <sstream>

namespace navu::cli {

std::string describeSeconds(double seconds) {
    std::ostringstream text;
    // The classic locale keeps the decimal point, "0.5 s", whatever global locale is set.
    text.imbue(std::locale::classic());
    text << seconds << " s";
    return text.str();
}

std::string FileOutcome::failureKind() const {
    switch (end) {
        case ProbeEnd::Kind::reported:
            return registration.registered ? "" : "refused";
        case ProbeEnd::Kind::timedOut:
            return "timed-out";
        case ProbeEnd::Kind::crashed:
            return "crashed";
        case ProbeEnd::Kind::exited:
            return "exited";
        case ProbeEnd::Kind::failed:
            // Leaves the switch for the shared return below, which also serves as the fallback.
            break;
    }
    return "probe-failed";
}

std::string FileOutcome::failure() const {
    switch (end) {
        case ProbeEnd::Kind::reported: {
            if (registration.registered) {
                return "";
            }
            std::string reasons;
            for (const std::string& message : registration.failureMessages) {
                // The separator is added only from the second message on: "a" and "b" become "a;
                // b".
                reasons += (reasons.empty() ? "" : "; ") + message;
            }
            // A refusal that logged no failure message still gets a reason, since an empty text
            // means registered.
            return reasons.empty() ? "the library did not register it" : reasons;
        }
        case ProbeEnd::Kind::timedOut:
            return "did not finish initialising in " + describeSeconds(limitSeconds);
        case ProbeEnd::Kind::crashed:
            return "crashed while it was loaded or initialised (" + endDescription + ")";
        case ProbeEnd::Kind::exited:
            return "ended the process while it was loaded or initialised (" + endDescription + ")";
        case ProbeEnd::Kind::failed:
            break;
    }
    return "could not be probed: " + endDescription;
}

}  // namespace navu::cli
