/*
 * Checks a plugin's two version texts against the core's version and a fixed minimum, and collects
 * one sentence for each rule they break. Texts that cannot be read are reported first; the
 * comparisons follow only when both texts are valid.
 */
#include "tools/VersionRules.h"

#include "plugin2/NavuSharedLibVersion.h"
#include "tools/VersionNumber.h"

namespace navu::tool {

namespace {

// The library's own constant: it exposes no call for it.
const char* const kMinimumPluginVersion = "22.0.0.0";
const char* const kValidRule = "a version needs four numbers, each at most 32767";

}  // namespace

std::string VersionRules::coreVersion() {
    // Room for the product version text and its NUL.
    char buffer[32] = {};
    return getNavuSharedLibProductversion(buffer);
}

std::string VersionRules::minimumPluginVersion() {
    return kMinimumPluginVersion;
}

std::vector<std::string> VersionRules::check(const std::string& productVersion, const std::string& minCoreVersion) {
    const VersionNumber plugin(productVersion);
    const VersionNumber required(minCoreVersion);
    const VersionNumber core(coreVersion());
    const VersionNumber minimum(kMinimumPluginVersion);
    std::vector<std::string> reasons;
    if (!plugin.isValid()) {
        reasons.push_back("product version \"" + productVersion + "\" is not valid: " + kValidRule);
    }
    if (!required.isValid()) {
        reasons.push_back("minimum core version \"" + minCoreVersion + "\" is not valid: " + kValidRule);
    }
    if (!reasons.empty()) {
        return reasons;
    }
    if (core.compare(required) < 0) {
        reasons.push_back("needs core version " + required.toDottedString() + " or newer, but the core is " +
                          core.toDottedString());
    }
    if (plugin.compare(minimum) < 0) {
        reasons.push_back("product version " + plugin.toDottedString() + " is older than " +
                          minimum.toDottedString() + ", the oldest plugin version the core accepts");
    }
    return reasons;
}

}  // namespace navu::tool
