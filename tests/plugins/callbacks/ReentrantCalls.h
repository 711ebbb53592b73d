#pragma once

// What the re-entrant plugin calls back into the library, and where. The test
// names a call site in NAVU_TEST_REENTRY_SITE and a call in
// NAVU_TEST_REENTRY_CALL; the first time that site is reached in the process,
// the plugin (or the test's observer) makes the call and sets
// NAVU_TEST_REENTRY_DONE. The environment outlives every unmapping of the
// plugin, which starts afresh with each load.

#include <cstdlib>
#include <memory>
#include <string>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"
#include "toolkit/NavuSettings.h"

namespace reentry {

inline const char* const kSiteVariable = "NAVU_TEST_REENTRY_SITE";
inline const char* const kCallVariable = "NAVU_TEST_REENTRY_CALL";
inline const char* const kDoneVariable = "NAVU_TEST_REENTRY_DONE";
// Names an entry point the library entered again while it ran.
inline const char* const kNestedVariable = "NAVU_TEST_REENTRY_NESTED";

inline std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

inline void setVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void makeCall(const std::string& call) {
    using navu::plugin2::PluginManager;
    using navu::plugin2::PluginServiceFactory;
    using navu::plugin2::iface::ISelectListService;
    if (call == "createServed" || call == "createUnserved") {
        std::unique_ptr<ISelectListService> service(
            PluginServiceFactory::createService<ISelectListService>(call == "createServed" ? "ESt_2025" : "Niemand_1"));
        if (service != nullptr) {
            service->getEntries("Land");
        }
        return;
    }
    if (call == "homeDirChange") {
        navu::tools::NavuSettings settings;
        const std::string homeDir = settings.basisHomeDir();
        settings.setBasisHomeDir(homeDir);
        return;
    }
    PluginServiceFactory* factory = PluginServiceFactory::getInstance();
    if (factory == nullptr) {
        return;  // asked while the factory is being built
    }
    PluginManager& manager = factory->getPluginManager();
    if (call == "reset") {
        manager.reset();
    } else if (call == "registerPlugins") {
        manager.registerPlugins("");
    } else if (call == "getInfos") {
        manager.getInfos(PluginManager::ALL_PLUGINS);
    } else if (call == "getNumberOfPlugins") {
        manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS);
    } else if (call == "getVersions") {
        manager.getVersions(PluginManager::ALL_PLUGINS);
    } else if (call == "unloadPluginLibraries") {
        manager.unloadPluginLibraries();
    }
}

// Makes the selected call when `site` is the selected site, once per process.
inline void atSite(const char* site) {
    if (variable(kSiteVariable) != site || !variable(kDoneVariable).empty()) {
        return;
    }
    setVariable(kDoneVariable, "1");
    makeCall(variable(kCallVariable));
}

}  // namespace reentry
