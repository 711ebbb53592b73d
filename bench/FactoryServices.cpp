/*
 * Remembers the directory last registered with the shared factory's manager, and goes through
 * setting the path, resetting and registering only when a different one is asked for.
 */
#include "bench/FactoryServices.h"

#include "bench/BenchWorkspace.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"

namespace navubench {

namespace {

std::string& registeredDirectory() {
    static std::string directory;
    return directory;
}

}  // namespace

void FactoryServices::record(const std::string& directory) {
    if (registeredDirectory() == directory) {
        return;
    }
    navu::plugin2::PluginManager& manager = navu::plugin2::PluginServiceFactory::getInstance()->getPluginManager();
    manager.setPluginSearchPath(directory);
    manager.reset();
    manager.registerPlugins("");
    // Stored last, so that an exception from the manager leaves the old name and the next call
    // tries again.
    registeredDirectory() = directory;
}

void FactoryServices::recordNothing() {
    record(BenchWorkspace::instance().homeDirectory() + "/plugins2");
}

}  // namespace navubench
