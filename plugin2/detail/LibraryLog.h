#pragma once

// The library logger and the way every message of the library is written. A
// message is composed only after the logger reported its level enabled, in a
// stream with the classic locale; one composed under the library lock
// reaches the logger's sink once the thread has given the lock up.

#include <locale>
#include <sstream>
#include <string>

#include "plugin2/detail/LibraryLock.h"
#include "plugin2/iface/ILogger.h"
#include "plugin2/iface/navu_log_level_t.h"
#include "toolkit/Logger.h"

namespace navu::plugin2::detail {

// The toolkit logger "navu.plugin2", fetched once.
inline navu::tools::Logger* libraryToolsLogger() {
    static navu::tools::Logger* const kLogger = navu::tools::Logger::getInstance("navu.plugin2");
    return kLogger;
}

// What plugins are handed: they log on their own threads, outside the lock.
inline navu::plugin2::iface::ILogger* libraryLogger() {
    return libraryToolsLogger();
}

// The library logger for the library's own traces, whose messages wait for
// the lock to be given up like every other message of the library.
class DeferringLogger : public navu::plugin2::iface::ILogger {
public:
    void log(const std::string& text, navu_log_level_t level) override { deliverMessage(level, text); }
    bool isEnabled(navu_log_level_t level) override { return libraryToolsLogger()->enables(level); }
};

inline navu::plugin2::iface::ILogger* deferringLibraryLogger() {
    static DeferringLogger* const kLogger = new DeferringLogger();
    return kLogger;
}

// Whether the library logger writes messages of `level`: the check that every
// operation makes, often several times, so it costs no call.
inline bool levelEnabled(navu_log_level_t level) {
    const navu::tools::Logger* logger = libraryToolsLogger();
    return logger != nullptr && logger->enables(level);
}

template <typename... Pieces>
std::string composeMessage(const Pieces&... pieces) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    (stream << ... << pieces);
    return stream.str();
}

// Out of line, so that the level check of logMessage stays inline at every
// call and a disabled message costs no call.
template <typename... Pieces>
#if defined(__GNUC__)
[[gnu::noinline, gnu::cold]]
#endif
void writeMessage(navu_log_level_t level, const Pieces&... pieces) {
    deliverMessage(level, composeMessage(pieces...));
}

// Writes the pieces, joined without separators, as one message at `level`.
template <typename... Pieces>
inline void logMessage(navu_log_level_t level, const Pieces&... pieces) {
    if (levelEnabled(level)) {
        writeMessage(level, pieces...);
    }
}

}  // namespace navu::plugin2::detail
