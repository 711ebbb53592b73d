#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin2/PluginManager.h"
#include "tools/Inventory.h"
#include "tools/RegistrationPasses.h"

namespace navu::tool {

class LibraryLogCapture;
class LibrarySession;
class ServiceTypeChoice;

// What asking the service factory for one service produced: the
// registration passes, the plugin and description that served the key, and
// what the service says of itself.
struct Resolution {
    std::vector<RegistrationPass> startPasses;
    std::vector<RegistrationPass> requestPasses;
    bool found = false;
    bool available = false;
    // The plugins in use while the service existed: the one that made it.
    std::vector<navu::plugin2::PluginManager::PluginVersion> servingPlugins;
    std::optional<InventoryService> description;
    std::size_t competentDescriptions = 0;
    // Competent descriptions of the type besides the one that served, with
    // what became of them.
    std::vector<std::pair<InventoryService, std::string>> otherCompetent;
    std::vector<std::pair<std::string, std::string>> systemCheck;
    // Failures the library logged during the request, and one the service
    // factory function threw.
    std::vector<std::string> libraryMessages;
    std::string thrown;
};

// Asks the service factory for a service of `choice`'s type for `key`, with
// the library's log captured in `log`. The plugin that served is the one
// plugin in use while the service exists (the service holds a use through its
// regex service); its description is found among the inventory's.
Resolution resolveService(LibrarySession& session, LibraryLogCapture& log, const ServiceTypeChoice& choice,
                          const std::string& key);

}  // namespace navu::tool
