#pragma once

#include <string>
#include <vector>

namespace navu::tool {

// The version check the library runs on every plugin: the plugin's product
// version must be at least the oldest plugin version the core accepts, and
// the core must be at least the core version the plugin requires; both texts
// must hold valid versions.
class VersionRules {
public:
    // The core's product version, as the library reports it.
    static std::string coreVersion();
    // "22.0.0.0".
    static std::string minimumPluginVersion();

    // Why the library refuses the two texts, one sentence each; empty when it accepts them.
    static std::vector<std::string> check(const std::string& productVersion, const std::string& minCoreVersion);
};

}  // namespace navu::tool
