#include "tools/probe/StartedLibrary.h"

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"

namespace navu::cli {

StartedLibrary::StartedLibrary(const std::string& directory, navu::plugin2::IPlugin2Observer* observer)
    : pluginManager(navu::plugin2::PluginServiceFactory::getInstance()->getPluginManager()) {
    pluginManager.addObserver(observer);
    pluginManager.setPluginSearchPath(directory);
    // The start found nothing to search; a reset registers the start-up
    // plugins again, now from the directory and with the observer told.
    pluginManager.reset();
}

}  // namespace navu::cli
