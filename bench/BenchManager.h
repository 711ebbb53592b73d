#pragma once

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/PluginManager.h"

namespace navubench {

// A plugin manager the benchmarks create and drive directly, with the
// operations a fresh registry and a bare directory walk need.
class BenchManager : public navu::plugin2::PluginManager {
public:
    explicit BenchManager(navu::plugin2::IPlugin2Observer* observer) : PluginManager(observer) {}
    using PluginManager::destroyPlugins;
    using PluginManager::searchPluginsRecursively;
};

}  // namespace navubench
