#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::tool {

// The six service types that can be asked for by a key, under their short
// names on the command line ("selectlist", ...).
class ServiceTypeChoice {
public:
    // The short names, in the order of the type values.
    static std::vector<std::string> names();
    // The choice of `name`; throws ToolError for an unknown name.
    static ServiceTypeChoice fromName(const std::string& name);

    const std::string& name() const { return shortName; }
    navu::plugin2::iface::PluginServiceType type() const { return serviceType; }
    // The name the library prints for the type ("NAVU_SELECTLIST_SERVICE").
    std::string typeName() const;
    // A service of this type for `key` through the service factory, or null;
    // the caller owns it.
    navu::plugin2::iface::IRegexPluginService* create(const std::string& key) const { return factory(key); }

private:
    using Factory = navu::plugin2::iface::IRegexPluginService* (*)(const std::string& key);

    ServiceTypeChoice(std::string shortName, navu::plugin2::iface::PluginServiceType serviceType, Factory factory)
        : shortName(std::move(shortName)), serviceType(serviceType), factory(factory) {}

    std::string shortName;
    navu::plugin2::iface::PluginServiceType serviceType;
    Factory factory;
};

// The name the library prints for `type`.
std::string serviceTypeName(navu::plugin2::iface::PluginServiceType type);

}  // namespace navu::tool
