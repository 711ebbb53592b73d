#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"
#include "plugin2/iface/navu_log_level_t.h"

namespace navu::plugin2::iface {

// A sink for log messages. Callers compose a message only after isEnabled
// returned true for its level, then hand the finished text to log.
class NAVU_INTERFACE ILogger {
public:
    ILogger() = default;
    ILogger(const ILogger&) = default;
    ILogger& operator=(const ILogger&) = default;
    virtual ~ILogger() {}

    // Writes one message at `level`.
    virtual void log(const std::string& text, navu_log_level_t level) = 0;
    // Whether messages of `level` are written.
    virtual bool isEnabled(navu_log_level_t level) = 0;
};

}  // namespace navu::plugin2::iface
