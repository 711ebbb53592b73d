#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace navu::tool {

// One service block of the library's inventory.
struct InventoryService {
    std::string plugin;
    std::string type;
    std::string pattern;
    // The system check entries as the library reports them: key and the
    // values joined with ",".
    std::vector<std::pair<std::string, std::string>> systemCheck;
};

// The inventory data string of PluginManager::getInfos read back: per
// service the plugin file name, then "Servicetyp", "Datenartversion" and the
// system check entries.
class Inventory {
public:
    static Inventory fromDataString(const std::string& text);

    // The service blocks in the library's order.
    const std::vector<InventoryService>& services() const { return blocks; }
    // Consecutive blocks of one plugin form one group, in order.
    std::vector<std::pair<std::string, std::vector<InventoryService>>> byPlugin() const;

    // [{"plugin": name, "services": [{"type", "pattern", "systemCheck": {key: value}}]}]
    nlohmann::ordered_json toJson() const;

private:
    std::vector<InventoryService> blocks;
};

// The system check entries as one JSON object, in their order.
nlohmann::ordered_json systemCheckJson(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace navu::tool
