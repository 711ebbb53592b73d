/*
 * Fetches the "navu.plugin2" logger on the first call and returns that same pointer from then on.
 */
#include "plugin2/detail/LibraryLog.h"

#include "toolkit/Logger.h"

namespace navu::plugin2::detail {

navu::plugin2::iface::ILogger* libraryLogger() {
    static navu::plugin2::iface::ILogger* const logger = navu::tools::Logger::getInstance("navu.plugin2");
    return logger;
}

}  // namespace navu::plugin2::detail
