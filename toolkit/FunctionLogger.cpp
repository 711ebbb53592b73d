#include "toolkit/FunctionLogger.h"

#include <string>

namespace navu::tools {

FunctionLogger::FunctionLogger(navu::plugin2::iface::ILogger* logger, navu_log_level_t level)
    : logger(logger), level(level) {}

FunctionLogger::~FunctionLogger() {
    if (functionName == nullptr || !logger->isEnabled(level)) {
        return;
    }
    // A trace must never end the process from a destructor, not even when
    // composing its line runs out of memory.
    try {
        logger->log(std::string("Verlasse ") + functionName, level);
    } catch (...) {
    }
}

void FunctionLogger::logEntry(const char* name) {
    // One trace per scope: a second entry would leave its leave line unpaired.
    if (logger == nullptr || name == nullptr || functionName != nullptr || !logger->isEnabled(level)) {
        return;
    }
    logger->log(std::string("Betrete ") + name, level);
    functionName = name;
}

}  // namespace navu::tools
