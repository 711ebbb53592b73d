/*
 * Builds the text key that stands for a service type and pattern, and settles by product version
 * which of two descriptions with the same key is kept.
 */
#include "plugin2/rules/DuplicateServiceKey.h"

#include <cstring>

#include "plugin2/rules/ServiceTypeName.h"
#include "util/NavuVersion.h"

namespace navu::plugin2::rules {

std::string serviceMapKey(iface::PluginServiceType type, const std::string& pattern) {
    std::string key;
    writeServiceMapKey(key, type, pattern);
    return key;
}

// The pattern must not be the same string as the key, which is cleared before the pattern is
// appended. A type outside the table is written as UNBEKANNT.
void writeServiceMapKey(std::string& key, iface::PluginServiceType type, const std::string& pattern) {
    const char* const typeName = serviceTypeName(type);
    const std::size_t typeNameLength = std::strlen(typeName);
    // Allocated once at most: the factory writes a key for every description it records.
    key.clear();
    key.reserve(typeNameLength + 1 + pattern.size());
    key.append(typeName, typeNameLength).append(1, ':').append(pattern);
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

}  // namespace navu::plugin2::rules
