#include "plugin2/detail/DuplicateServiceKey.h"

#include "util/NavuVersion.h"

namespace navu::plugin2::detail {

std::string serviceMapKey(iface::PluginServiceType type, const std::string& pattern) {
    return serviceMapKeyIn<std::string>(std::string::allocator_type(), type, pattern);
}

DuplicateKeyOutcome settleDuplicateKey(const std::string& recordedProductVersion,
                                       const std::string& newProductVersion) {
    const navu::util::NavuVersion recorded(recordedProductVersion);
    const navu::util::NavuVersion candidate(newProductVersion);
    if (candidate > recorded) {
        return DuplicateKeyOutcome::newReplacesRecorded;
    }
    return candidate < recorded ? DuplicateKeyOutcome::recordedIsHigher : DuplicateKeyOutcome::recordedWasFirst;
}

}  // namespace navu::plugin2::detail
