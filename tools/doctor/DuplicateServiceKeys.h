#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/doctor/PluginDiagnosis.h"

namespace navu::cli {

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
// registers, taken in registry order and settled as the service factory
// settles them.
std::vector<DuplicateServiceKey> findDuplicateServiceKeys(const std::vector<PluginDiagnosis>& plugins);

nlohmann::ordered_json toJson(const std::vector<DuplicateServiceKey>& duplicates);

}  // namespace navu::cli
