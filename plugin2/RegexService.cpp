/*
 * Ties a service object's lifetime to one counted use of its plugin, taken on construction and
 * returned on destruction.
 */
#include "plugin2/RegexService.h"

#include "plugin2/PluginV2.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/detail/LibraryLock.h"
#include "plugin2/detail/ServiceAnchor.h"

namespace navu::plugin2 {

RegexService::RegexService(RegexPluginServiceDescription* description) : description(description) {
    PluginV2* plugin = description != nullptr ? description->getPlugin() : nullptr;
    if (plugin != nullptr) {
        // Fetched before the use is counted: if this throws, no destructor runs, so no use stays
        // unreturned.
        anchor = detail::serviceAnchorOf(*plugin);
        plugin->notifyUse();
    }
}

RegexService::~RegexService() {
    const detail::LibraryLock lock;
    // Asks the description afresh, so a plugin reset to null since construction is not released.
    if (PluginV2* plugin = description != nullptr ? description->getPlugin() : nullptr) {
        plugin->release();
    }
    description = nullptr;
    // The service deleting this one goes on running its plugin's code.
    detail::keepAnchorForThisThread(std::move(anchor));
}

bool RegexService::isAvailable() const {
    return true;
}

std::string RegexService::getInfos() {
    return description != nullptr ? description->getSystemCheckInfo() : std::string();
}

}  // namespace navu::plugin2
