#pragma once

#include <string>

#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2::rules {

// The key under which the service factory records a description: the
// printed type name, ":" and the pattern text unchanged.
std::string serviceMapKey(iface::PluginServiceType type, const std::string& pattern);
// The same key, written over `key`, whose memory it reuses.
void writeServiceMapKey(std::string& key, iface::PluginServiceType type, const std::string& pattern);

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

}  // namespace navu::plugin2::rules
