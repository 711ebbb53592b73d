#pragma once

// The library logger and the way every message of the library is written. A
// message is composed only after the logger reported its level enabled, in a
// stream with the classic locale.

#include <locale>
#include <sstream>
#include <string>

#include "plugin2/iface/ILogger.h"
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

}  // namespace navu::plugin2::detail
