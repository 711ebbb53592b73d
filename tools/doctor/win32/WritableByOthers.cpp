#include "tools/doctor/WritableByOthers.h"

namespace navu::cli {

// Windows grants access by ACLs, which a deployment sets for the whole
// installation folder; the doctor does not judge them.
std::optional<Finding> checkWritableByOthers(const std::string&, const std::string&) {
    return std::nullopt;
}

}  // namespace navu::cli
