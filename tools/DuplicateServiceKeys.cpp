/*
 * Groups the announced services by key and works out which announcement the service factory keeps.
 * One pass over the plugins fills a map and moves the winner along as announcers are added; a
 * second pass picks the keys with more than one announcer and gives them a reason. The plugins
 * must arrive in registration order, because that order settles equal versions.
 */
#include "tools/DuplicateServiceKeys.h"

#include <map>

#include "tools/ServiceTypeChoice.h"
#include "tools/VersionNumber.h"

namespace navu::tool {

namespace {

std::string winningReason(const DuplicateServiceKey& duplicate) {
    const VersionNumber winning(duplicate.announcers[duplicate.winner].productVersion);
    // The winner is counted too, so the result is at least 1. Versions 1.0 and 2.0 give 1, a clear
    // win; 1.0, 2.0 and 2.0 give 2, so order decided.
    std::size_t equal = 0;
    for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
        if (VersionNumber(announcer.productVersion).compare(winning) == 0) {
            ++equal;
        }
    }
    if (equal == 1) {
        return "its product version is the highest";
    }
    return "of equal product versions the one registered first stays (registration order can differ "
           "when a key's filters register another plugin first)";
}

}  // namespace

std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins) {
    std::map<std::string, DuplicateServiceKey> keys;
    // The map sorts by key, so this list remembers the order in which the keys first appeared.
    std::vector<std::string> order;
    for (const PluginDiagnosis& plugin : plugins) {
        for (const AnnouncedService& service : plugin.recordedServices()) {
            const std::string key =
                serviceTypeName(static_cast<navu::plugin2::iface::PluginServiceType>(service.type)) + ":" +
                service.pattern;
            DuplicateServiceKey& entry = keys[key];
            if (entry.announcers.empty()) {
                entry.key = key;
                order.push_back(key);
            }
            // Added before the comparison so that the winner index, 0 at first, is valid even for
            // the first announcer, which is then compared with itself.
            entry.announcers.push_back({plugin.file().relativePath, plugin.facts().productVersion});
            const VersionNumber candidate(plugin.facts().productVersion);
            const VersionNumber recorded(entry.announcers[entry.winner].productVersion);
            // Strictly higher only: for 1.0, 2.0 and 2.0 the winner moves from 0 to 1 and stays
            // there.
            if (candidate.compare(recorded) > 0) {
                entry.winner = entry.announcers.size() - 1;
            }
        }
    }
    std::vector<DuplicateServiceKey> duplicates;
    for (const std::string& key : order) {
        DuplicateServiceKey& entry = keys[key];
        if (entry.announcers.size() > 1) {
            // Has to be set before the entry is copied into the result.
            entry.reason = winningReason(entry);
            duplicates.push_back(entry);
        }
    }
    return duplicates;
}

nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DuplicateServiceKey& duplicate : duplicates) {
        nlohmann::ordered_json announcers = nlohmann::ordered_json::array();
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            announcers.push_back({{"file", announcer.file}, {"productVersion", announcer.productVersion}});
        }
        // The winner is written as its file name, not as the index.
        list.push_back({{"key", duplicate.key},
                        {"announcedBy", announcers},
                        {"winner", duplicate.announcers[duplicate.winner].file},
                        {"reason", duplicate.reason}});
    }
    return list;
}

}  // namespace navu::tool
