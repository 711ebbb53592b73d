/*
 * Requests one service and reconstructs from the log and the inventory how it came about. Log
 * marks taken around the factory call separate start-up messages from those of the request. While
 * the service is still alive it is asked about itself and the plugins in use are read, and from
 * these findDescription() infers which announced description served the key and what became of its
 * competitors.
 */
#include "tools/ServiceResolution.h"

#include <exception>
#include <map>
#include <memory>

#include "plugin2/RegexPluginServiceDescription.h"
#include "tools/DataStringTree.h"
#include "tools/LibraryLogCapture.h"
#include "tools/LibrarySession.h"
#include "tools/ServiceTypeChoice.h"
#include "tools/VersionNumber.h"

namespace navu::tool {

namespace {

using navu::plugin2::PluginManager;
namespace iface = navu::plugin2::iface;

constexpr int kFailureLevel = 3;

// Leaves the matching to the library's own description class. A pattern that makes it throw a
// std::exception counts as not competent, so one bad announcement does not stop the search.
bool isCompetent(const ServiceTypeChoice& choice, const std::string& pattern, const std::string& key) {
    try {
        return navu::plugin2::RegexPluginServiceDescription(choice.type(), "", pattern, "").checkCompetence(key);
    } catch (const std::exception&) {
        return false;
    }
}

// The system check text the way the inventory reports it: entries by key in
// byte order, a later entry of a key replacing an earlier one, values joined by ",".
std::vector<std::pair<std::string, std::string>> reportedSystemCheck(const std::string& text) {
    // The result is compared for equality with the inventory's entries, so order and joining must
    // be the same on both sides. Values "a" and "b" become "a,b".
    std::map<std::string, std::string> entries;
    for (const auto& [key, values] : readKeyedEntries(text)) {
        if (key.empty()) {
            continue;
        }
        std::string joined;
        for (const std::string& value : values) {
            joined += (joined.empty() ? "" : ",") + value;
        }
        entries[key] = joined;
    }
    return {entries.begin(), entries.end()};
}

std::string productVersionOf(PluginManager& manager, const std::string& plugin) {
    for (const auto& version : manager.getVersions(PluginManager::REGISTERED_PLUGINS)) {
        if (version.name == plugin) {
            return version.productVersion;
        }
    }
    return std::string();
}

// The description that served the key: among the serving plugin's competent
// descriptions of the type, the one with the service's system check
// information; of several alike, the one the factory tries first (the
// smallest pattern).
void findDescription(Resolution& resolution, PluginManager& manager, const ServiceTypeChoice& choice,
                     const std::string& key) {
    // Needs servingPlugins and systemCheck to be filled in already.
    if (resolution.servingPlugins.size() != 1) {
        return;
    }
    const std::string& plugin = resolution.servingPlugins.front().name;
    const Inventory inventory = Inventory::fromDataString(manager.getInfos(PluginManager::REGISTERED_PLUGINS));
    std::vector<InventoryService> competent;
    for (const InventoryService& service : inventory.services()) {
        if (service.type == choice.typeName() && isCompetent(choice, service.pattern, key)) {
            competent.push_back(service);
        }
    }
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < competent.size(); ++index) {
        const InventoryService& service = competent[index];
        if (service.plugin != plugin) {
            continue;
        }
        ++resolution.competentDescriptions;
        const bool sameInfo = service.systemCheck == resolution.systemCheck;
        const bool bestSameInfo = best && competent[*best].systemCheck == resolution.systemCheck;
        // Equal system check information outranks the pattern; the pattern decides between equals.
        // If A.* differs in information while B.* and C.* agree with the service, A.* is taken
        // first, B.* replaces it, and C.* loses because it is not smaller than B.*.
        if (!best || (sameInfo && !bestSameInfo) ||
            (sameInfo == bestSameInfo && service.pattern < competent[*best].pattern)) {
            best = index;
        }
    }
    if (!best) {
        return;
    }
    resolution.description = competent[*best];
    const std::string& servedPattern = competent[*best].pattern;
    for (std::size_t index = 0; index < competent.size(); ++index) {
        if (index == *best) {
            continue;
        }
        const InventoryService& other = competent[index];
        std::string fate;
        // The fate is inferred from patterns and versions, not read from the log. If "ESt_.*"
        // served, "E.*" sorts before it ('.' is less than 'S') and counts as tried first, whereas
        // "ESt_2025.*" sorts after it ('2' is greater than '.') and counts as not tried.
        if (other.pattern == servedPattern) {
            const std::string version = productVersionOf(manager, other.plugin);
            fate = VersionNumber(version).compare(VersionNumber(resolution.servingPlugins.front().productVersion)) < 0
                       ? "same service key, lower product version " + version + ": not recorded"
                       : "same service key, same product version, registered later: not recorded";
        } else if (other.pattern < servedPattern) {
            fate = "tried first in key order, but yielded no service";
        } else {
            fate = "not tried: it comes after the served one in key order";
        }
        resolution.otherCompetent.emplace_back(other, fate);
    }
}

}  // namespace

Resolution resolveService(LibrarySession& session, LibraryLogCapture& log, const ServiceTypeChoice& choice,
                          const std::string& key) {
    Resolution resolution;
    const std::size_t requestStart = log.mark();
    std::unique_ptr<iface::IRegexPluginService> service;
    try {
        service.reset(choice.create(key));
    } catch (const std::exception& error) {
        resolution.thrown = error.what();
    } catch (...) {
        resolution.thrown = "an exception that is not a std::exception";
    }
    // Taken before the service is questioned, so that messages from those later calls are not
    // attributed to the request.
    const std::size_t requestEnd = log.mark();
    resolution.startPasses = readRegistrationPasses(log.messages(), session.startMark(), requestStart);
    resolution.requestPasses = readRegistrationPasses(log.messages(), requestStart, requestEnd);
    for (std::size_t index = requestStart; index < requestEnd; ++index) {
        const LibraryLogMessage& message = log.messages()[index];
        // Failures of every logger are kept here, whereas the passes are read from the plugin
        // logger alone.
        if (message.level >= kFailureLevel) {
            resolution.libraryMessages.push_back(message.text);
        }
    }
    if (service) {
        resolution.found = true;
        resolution.available = service->isAvailable();
        resolution.systemCheck = reportedSystemCheck(service->getSystemCheckInfo());
        // Must happen while the service exists, because its plugin counts as in use only as long
        // as the service holds it.
        resolution.servingPlugins = session.manager().getVersions(PluginManager::PLUGINS_IN_USE);
        findDescription(resolution, session.manager(), choice, key);
    }
    return resolution;
}

}  // namespace navu::tool
