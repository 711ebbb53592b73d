#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/InventoryEntry.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginV2.h"
#include "toolkit/NavuSettings.h"

namespace navu::plugin2 {

// Failure messages show an entry field by field.
inline void PrintTo(const InventoryEntry& entry, std::ostream* stream) {
    *stream << "{" << entry.pluginFile << ", " << entry.serviceType << ", " << entry.pattern << ",";
    for (const auto& [key, values] : entry.systemCheckInfo) {
        *stream << " " << key << ":";
        for (const std::string& value : values) {
            *stream << " \"" << value << "\"";
        }
    }
    *stream << "}";
}

}  // namespace navu::plugin2

namespace navutest {

// A plugin manager the tests may create and drive directly.
class TestablePluginManager : public navu::plugin2::PluginManager {
public:
    explicit TestablePluginManager(navu::plugin2::IPlugin2Observer* observer) : PluginManager(observer) {}
    using PluginManager::destroyPlugins;
};

// Records every notification as "instantiated NAME", "destroyed NAME" or
// "unloading NAME".
class RecordingObserver : public navu::plugin2::IPlugin2Observer {
public:
    void pluginInstantiated(navu::plugin2::PluginV2* plugin) override {
        events.push_back("instantiated " + plugin->getName());
        instantiated.push_back(plugin);
    }
    void pluginDestroyed(navu::plugin2::PluginV2* plugin, bool destroyed) override {
        events.push_back((destroyed ? "destroyed " : "unloading ") + plugin->getName());
    }
    std::vector<std::string> events;
    std::vector<navu::plugin2::PluginV2*> instantiated;
};

// Points the process-wide settings at `homeDir`, plugins in its "plugins2"
// directory, without telling any observer twice.
inline void useHomeDir(const std::string& homeDir, bool usePluginDir = true) {
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(usePluginDir);
    settings.setBasisHomeDir(homeDir);
}

inline std::vector<std::string> versionNames(const std::vector<navu::plugin2::PluginManager::PluginVersion>& versions) {
    std::vector<std::string> names;
    names.reserve(versions.size());
    for (const auto& version : versions) {
        names.push_back(version.name);
    }
    return names;
}

}  // namespace navutest
