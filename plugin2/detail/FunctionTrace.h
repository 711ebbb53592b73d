#pragma once

#include <optional>

#include "plugin2/detail/LibraryLog.h"
#include "plugin2/iface/navu_log_level_t.h"
#include "toolkit/FunctionLogger.h"

namespace navu::plugin2::detail {

// A scoped function-entry trace on the library logger. With the level
// disabled it costs one levelEnabled check.
class FunctionTrace {
public:
    FunctionTrace(navu_log_level_t level, const char* qualifiedName) {
        // A function logger that got no entry writes nothing, so one is made
        // only for an enabled level, and a disabled trace calls nothing more.
        if (levelEnabled(level)) {
            functionLogger.emplace(deferringLibraryLogger(), level);
            functionLogger->logEntry(qualifiedName);
        }
    }

private:
    std::optional<navu::tools::FunctionLogger> functionLogger;
};

}  // namespace navu::plugin2::detail
