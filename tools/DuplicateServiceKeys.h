#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/PluginDiagnosis.h"

namespace navu::tool {

// A service key (type name, ":", pattern) that more than one announcement
// carries, with the one the service factory keeps.
struct DuplicateServiceKey {
    struct Announcer {
        std::string file;
        std::string productVersion;
    };

    std::string key;
    // In registration order.
    std::vector<Announcer> announcers;
    std::size_t winner = 0;
    // Why the winner is kept, as a sentence.
    std::string reason;
};

// The service keys announced more than once by the plugins the library
// registers, taken in registry order: the factory keeps a later announcement
// only when its plugin's product version is higher, so of equal versions the
// one registered first stays.
std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins);

nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates);

}  // namespace navu::tool
