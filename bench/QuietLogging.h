#pragma once

#include "toolkit/Logger.h"

namespace navubench {

// The threshold above every level: the logger writes nothing.
inline constexpr navu_log_level_t kAllLevelsDisabled = static_cast<navu_log_level_t>(5);

// Disables every level of the loggers the library and the toolkit write to,
// as in a client that does not trace.
inline void disableAllLogLevels() {
    navu::tools::Logger::getInstance("navu.plugin2")->setThreshold(kAllLevelsDisabled);
    navu::tools::Logger::getInstance("navu.tools")->setThreshold(kAllLevelsDisabled);
}

}  // namespace navubench
