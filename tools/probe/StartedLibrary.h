#pragma once

#include <string>

namespace navu::plugin2 {
class IPlugin2Observer;
class PluginManager;
}  // namespace navu::plugin2

namespace navu::cli {

// The library's service factory started on one plugin directory, its
// start-up registration (filter "commonData") run from that directory
// alone. The settings must keep the library from searching at its own start
// (keepLibraryFromSearchingAtStart). Runs plugin code: only in a probe process.
class StartedLibrary {
public:
    // `observer`, when given, hears of every plugin from the start-up registration on.
    StartedLibrary(const std::string& directory, navu::plugin2::IPlugin2Observer* observer);

    navu::plugin2::PluginManager& manager() { return pluginManager; }

private:
    navu::plugin2::PluginManager& pluginManager;
};

}  // namespace navu::cli
