#pragma once

// Internal to navuplugin2: the library logger and the way every message of the
// library is written. A message is composed only after the logger reported its
// level enabled, in a stream with the classic locale.

#include <locale>
#include <optional>
#include <sstream>
#include <string>

#include "plugin2/iface/ILogger.h"
#include "toolkit/FunctionLogger.h"
#include "plugin2/iface/navu_log_level_t.h"

namespace navu::plugin2::detail {

// The toolkit logger "navu.plugin2", fetched once.
navu::plugin2::iface::ILogger* libraryLogger();

template <typename... Pieces>
std::string composeMessage(const Pieces&... pieces) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    (stream << ... << pieces);
    return stream.str();
}

// Writes the pieces, joined without separators, as one message at `level`.
template <typename... Pieces>
void logMessage(navu_log_level_t level, const Pieces&... pieces) {
    navu::plugin2::iface::ILogger* logger = libraryLogger();
    if (logger != nullptr && logger->isEnabled(level)) {
        logger->log(composeMessage(pieces...), level);
    }
}

// A scoped function-entry trace on the library logger. With the level
// disabled it costs one isEnabled call.
class FunctionTrace {
public:
    FunctionTrace(navu_log_level_t level, const char* qualifiedName) {
        navu::plugin2::iface::ILogger* logger = libraryLogger();
        // A function logger that got no entry writes nothing, so one is made
        // only for an enabled level, and a disabled trace calls nothing more.
        if (logger != nullptr && logger->isEnabled(level)) {
            functionLogger.emplace(logger, level);
            functionLogger->logEntry(qualifiedName);
        }
    }

private:
    std::optional<navu::tools::FunctionLogger> functionLogger;
};

}  // namespace navu::plugin2::detail
