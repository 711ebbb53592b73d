#pragma once

#include <string>

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2::iface {

// Read access to the product settings.
class NAVU_INTERFACE ISettings {
public:
    ISettings() = default;
    ISettings(const ISettings&) = default;
    ISettings& operator=(const ISettings&) = default;
    virtual ~ISettings() {}

    // The product's home directory.
    virtual const std::string& basisHomeDir() const = 0;
    // Whether plugins live in the "plugins2" directory below the home
    // directory (true) or in the home directory itself (false).
    virtual bool basisUsePluginDir() const = 0;
    // The directory plugins are searched in, as the two settings above give it.
    virtual std::string basisPluginDir() const = 0;
    // The text of the setting `key` ("basis.home_dir", "basis.use_plugin_dir",
    // "basis.plugin_digest_list");
    // false, leaving `value` unchanged, for an unknown key.
    virtual bool getSetting(const std::string& key, std::string& value) const = 0;

    // The function that creates a new settings object; the caller owns it.
    NAVU_IFACE_API static ISettings* (*getFactoryFunc())();
};

}  // namespace navu::plugin2::iface
