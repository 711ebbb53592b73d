/*
 * Parses a plugin's two version texts and compares them with the process-wide core and minimum
 * plugin versions.
 */
#include "plugin2/rules/VersionCheck.h"

namespace navu::plugin2::rules {

VersionCheck checkPluginVersions(const std::string& productVersion, const std::string& minCoreVersion) {
    // Built once, on the first check in the process, and never destroyed.
    static const navu::util::NavuVersion* const kCoreVersion = navu::util::getCoreVersion();
    static const navu::util::NavuVersion& minPluginVersion =
        *new navu::util::NavuVersion(navu::util::getMinPluginVersion());

    // The last two members are references, so they must be bound here, to objects that outlive the
    // returned result.
    VersionCheck check{navu::util::NavuVersion(productVersion), navu::util::NavuVersion(minCoreVersion), *kCoreVersion,
                       minPluginVersion};
    check.pluginVersionInvalid = !check.pluginVersion.isValid();
    check.requiredCoreVersionInvalid = !check.requiredCoreVersion.isValid();
    // One invalid text leaves both tooOld flags false, yet passed() still fails through the
    // invalid flag. Equal versions pass.
    if (!check.pluginVersionInvalid && !check.requiredCoreVersionInvalid) {
        check.coreTooOld = check.coreVersion < check.requiredCoreVersion;
        check.pluginTooOld = check.pluginVersion < check.minPluginVersion;
    }
    return check;
}

}  // namespace navu::plugin2::rules
