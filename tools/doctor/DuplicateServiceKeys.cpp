/*
 * Works out which announcement wins when several carry the same service key. A first pass groups
 * the announcements by key and updates the winner as it goes; a second drops the keys announced
 * once and words the reason. Building the key and comparing versions are left to the library's
 * detail functions, so the outcome follows its rules. Plugins must arrive in registration order,
 * since that decides between equal versions.
 */
#include "tools/doctor/DuplicateServiceKeys.h"

#include <map>

#include "plugin2/detail/DuplicateServiceKey.h"

namespace navu::cli {

namespace detail = navu::plugin2::detail;

std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins) {
    std::map<std::string, DuplicateServiceKey> keys;
    // The map sorts by key, so this list preserves the order in which keys first appeared, which
    // is the order of the result.
    std::vector<std::string> order;
    for (const PluginDiagnosis& plugin : plugins) {
        for (const AnnouncedService& service : plugin.recordedServices()) {
            const std::string key =
                detail::serviceMapKey(static_cast<navu::plugin2::iface::PluginServiceType>(service.type),
                                      service.pattern);
            DuplicateServiceKey& entry = keys[key];
            // Added for every announcement, so a plugin that announces one key twice is listed as
            // two announcers and makes the key a duplicate by itself.
            entry.announcers.push_back({plugin.file().file, plugin.facts().productVersion});
            // The first announcement has no rival, and winner already holds its index, 0.
            if (entry.announcers.size() == 1) {
                entry.key = key;
                order.push_back(key);
                continue;
            }
            // The newcomer is compared with the current winner alone. For versions 1.0, 2.0 and
            // 1.5, with the higher one winning, winner moves from 0 to 1 and stays there.
            if (detail::settleDuplicateKey(entry.announcers[entry.winner].productVersion,
                                           plugin.facts().productVersion) ==
                detail::DuplicateKeyOutcome::newReplacesRecorded) {
                entry.winner = entry.announcers.size() - 1;
            }
        }
    }
    std::vector<DuplicateServiceKey> duplicates;
    for (const std::string& key : order) {
        DuplicateServiceKey& entry = keys[key];
        if (entry.announcers.size() < 2) {
            continue;
        }
        // Of equal versions the later announcement never replaces the winner.
        bool equalToWinner = false;
        // One equal rival is enough to change the reason: for 2.0, 1.0 and 2.0 the first wins, but
        // index 2 ties with it, so registration order decided. The winner is skipped because it
        // would tie with itself.
        for (std::size_t index = 0; index < entry.announcers.size(); ++index) {
            if (index != entry.winner && detail::settleDuplicateKey(entry.announcers[entry.winner].productVersion,
                                                                    entry.announcers[index].productVersion) ==
                                             detail::DuplicateKeyOutcome::recordedWasFirst) {
                equalToWinner = true;
            }
        }
        entry.reason = equalToWinner ? "of equal product versions the one registered first stays (registration order "
                                       "can differ when a key's filters register another plugin first)"
                                     : "its product version is the highest";
        duplicates.push_back(entry);
    }
    return duplicates;
}

// Writes the winner as a file name, not as an index, so readers of the JSON need not count
// announcers.
nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DuplicateServiceKey& duplicate : duplicates) {
        nlohmann::ordered_json announcers = nlohmann::ordered_json::array();
        for (const DuplicateServiceKey::Announcer& announcer : duplicate.announcers) {
            announcers.push_back({{"file", announcer.file}, {"productVersion", announcer.productVersion}});
        }
        list.push_back({{"key", duplicate.key},
                        {"announcedBy", announcers},
                        {"winner", duplicate.announcers[duplicate.winner].file},
                        {"reason", duplicate.reason}});
    }
    return list;
}

}  // namespace navu::cli
