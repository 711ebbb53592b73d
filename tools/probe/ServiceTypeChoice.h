#pragma once

#include <string>
#include <vector>

#include "plugin2/iface/IRegexPluginService.h"
#include "plugin2/iface/PluginServiceType.h"

namespace navu::cli {

// The service types of the table in PluginServiceTypes.h that can be asked
// for by a key, by their short names ("selectlist") or their printed names
// ("NAVU_SELECTLIST_SERVICE").
class ServiceTypeChoice {
public:
    // Every accepted name: the short names, then the printed names.
    static std::vector<std::string> names();
    // The choice of `name`; throws ToolError for an unknown name.
    static ServiceTypeChoice fromName(const std::string& name);

    navu::plugin2::iface::PluginServiceType type() const { return serviceType; }
    // The name the library prints for the type ("NAVU_SELECTLIST_SERVICE").
    std::string typeName() const;
    // A service of this type for `key` through the service factory, or null;
    // the caller owns it.
    navu::plugin2::iface::IRegexPluginService* create(const std::string& key) const { return factory(key); }

private:
    using Factory = navu::plugin2::iface::IRegexPluginService* (*)(const std::string& key);

    ServiceTypeChoice(navu::plugin2::iface::PluginServiceType serviceType, Factory factory)
        : serviceType(serviceType), factory(factory) {}

    navu::plugin2::iface::PluginServiceType serviceType;
    Factory factory;
};

// The name the library prints for the type value `type` ("UNBEKANNT" for one
// that names no type).
std::string serviceTypeName(std::int32_t type);

}  // namespace navu::cli
