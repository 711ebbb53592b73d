#pragma once

#include <string>

#include "util/NavuVersion.h"

namespace navu::plugin2::rules {

// The version check of a plugin: its product version must be valid and at
// least the minimum plugin version "22.0.0.0", its required core version
// valid and at most the core version "23, 2, 12, 0". The comparisons are
// made only when both texts are valid.
struct VersionCheck {
    navu::util::NavuVersion pluginVersion;
    navu::util::NavuVersion requiredCoreVersion;
    // The process's own, which live as long as it does.
    const navu::util::NavuVersion& coreVersion;
    const navu::util::NavuVersion& minPluginVersion;
    bool pluginVersionInvalid = false;
    bool requiredCoreVersionInvalid = false;
    bool coreTooOld = false;
    bool pluginTooOld = false;

    bool passed() const { return !pluginVersionInvalid && !requiredCoreVersionInvalid && !coreTooOld && !pluginTooOld; }
};

// Checks the two texts a plugin gave to setVersion.
VersionCheck checkPluginVersions(const std::string& productVersion, const std::string& minCoreVersion);

}  // namespace navu::plugin2::rules
