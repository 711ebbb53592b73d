#pragma once

#include <cstring>
#include <string>

#include "plugin2/detail/ServiceTypeName.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2::detail {

// The key under which the service factory records a description: the
// printed type name, ":" and the pattern text unchanged.
std::string serviceMapKey(iface::PluginServiceType type, const std::string& pattern);

// The same key in a string of `allocator`'s memory, allocated once: the
// factory builds one for every description it records.
template <class Key>
Key serviceMapKeyIn(const typename Key::allocator_type& allocator, iface::PluginServiceType type,
                    const std::string& pattern) {
    const char* const typeName = serviceTypeName(type);
    const std::size_t typeNameLength = std::strlen(typeName);
    Key key(allocator);
    key.reserve(typeNameLength + 1 + pattern.size());
    key.append(typeName, typeNameLength).append(1, ':').append(pattern.data(), pattern.size());
    return key;
}

// What the service factory does when a plugin announces a key that another
// plugin's description holds already, decided by the two plugins' product
// versions (NavuVersion, first four numbers, validity ignored).
enum class DuplicateKeyOutcome {
    // The new plugin's version is higher: its description replaces the recorded one.
    newReplacesRecorded,
    // The recorded plugin's version is higher: it stays.
    recordedIsHigher,
    // The versions are equal: the description recorded first stays.
    recordedWasFirst
};

DuplicateKeyOutcome settleDuplicateKey(const std::string& recordedProductVersion, const std::string& newProductVersion);

}  // namespace navu::plugin2::detail
