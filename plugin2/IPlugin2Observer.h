#pragma once

#include "plugin2/iface/InterfaceVisibility.h"

namespace navu::plugin2 {

class PluginV2;

// Told by the plugin manager about every plugin record it creates or gives up,
// on the thread that made the change and, except for the observer the
// manager was made with, without the library's lock, so an observer may call
// the library, add or remove observers and wait for other threads. What it
// throws is logged and goes no further.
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
