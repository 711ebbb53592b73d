#pragma once

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2 {

class PluginV2;

// Told by the plugin manager about every plugin record it creates or gives up.
// Observers must not add or remove observers from within these calls.
class NAVU_INTERFACE IPlugin2Observer {
public:
    IPlugin2Observer() = default;
    IPlugin2Observer(const IPlugin2Observer&) = default;
    IPlugin2Observer& operator=(const IPlugin2Observer&) = default;
    virtual ~IPlugin2Observer() {}

    // `plugin` was registered; its library is still loaded.
    virtual void pluginInstantiated(PluginV2* plugin) = 0;
    // `destroyed` true: `plugin` is about to be deleted. false: only its
    // library is about to be unloaded; the record stays registered.
    virtual void pluginDestroyed(PluginV2* plugin, bool destroyed) = 0;
};

}  // namespace navu::plugin2
