#pragma once

#include <string>

#include "plugin2/iface/IPlugin.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::plugin2::iface {

// The record a version-2 plugin describes itself to, during its
// "navu_plugin2_initialize" entry point.
class NAVU_INTERFACE IPluginV2 : public IPlugin {
public:
    IPluginV2() = default;
    IPluginV2(const IPluginV2&) = default;
    IPluginV2& operator=(const IPluginV2&) = default;
    ~IPluginV2() override {}

    // The plugin's product version, file version and the oldest core version it
    // needs, as texts ("22.0.0.0"); a later call replaces the earlier values.
    virtual void setVersion(const std::string& productVersion, const std::string& fileVersion,
                            const std::string& minCoreVersion) = 0;
    // Announces one service: its type, the exported function that creates it,
    // its competence pattern (a case-insensitive regular expression over whole
    // service keys) and free system check information. Throws when the
    // pattern does not compile; otherwise true.
    virtual bool addRegexPluginServiceDescription(PluginServiceType type, const std::string& serviceFactoryName,
                                                  const std::string& regex, const std::string& systemCheckInfo) = 0;
};

}  // namespace navu::plugin2::iface
