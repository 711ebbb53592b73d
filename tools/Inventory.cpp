/*
 * Reads the library's inventory data string back into service blocks and groups them for output.
 * In the level-0 list a plain value names a plugin and the regions after it are that plugin's
 * services, so reading carries the current name from one element to the next. Text and JSON output
 * both go through the same grouping.
 */
#include "tools/Inventory.h"

#include "tools/DataStringTree.h"

namespace navu::tool {

namespace {

const char* const kTypeKey = "Servicetyp";
const char* const kPatternKey = "Datenartversion";

InventoryService readService(const std::string& plugin, const DataStringElement& region) {
    InventoryService service;
    service.plugin = plugin;
    for (const DataStringElement& pair : region.children) {
        // An entry is itself a region holding key and value; anything else is skipped. A key
        // without a value gets an empty one.
        if (!pair.isRegion || pair.children.empty()) {
            continue;
        }
        const std::string& key = pair.children[0].value;
        const std::string value = pair.children.size() > 1 ? pair.children[1].value : std::string();
        // The first non-empty type is kept; a repeated key after it falls through to the system
        // check entries. The pattern works the same way.
        if (key == kTypeKey && service.type.empty()) {
            service.type = value;
        } else if (key == kPatternKey && service.pattern.empty()) {
            service.pattern = value;
        } else {
            service.systemCheck.emplace_back(key, value);
        }
    }
    return service;
}

}  // namespace

Inventory Inventory::fromDataString(const std::string& text) {
    Inventory inventory;
    std::string plugin;
    for (const DataStringElement& element : parseDataStringTree(text)) {
        if (element.isRegion) {
            // A region ahead of any name gets an empty plugin name.
            inventory.blocks.push_back(readService(plugin, element));
        } else {
            plugin = element.value;
        }
    }
    return inventory;
}

std::vector<std::pair<std::string, std::vector<InventoryService>>> Inventory::byPlugin() const {
    std::vector<std::pair<std::string, std::vector<InventoryService>>> groups;
    for (const InventoryService& service : blocks) {
        // Only the last group is compared, so blocks of A, A, B, A give three groups and the
        // library's order survives.
        if (groups.empty() || groups.back().first != service.plugin) {
            groups.emplace_back(service.plugin, std::vector<InventoryService>());
        }
        groups.back().second.push_back(service);
    }
    return groups;
}

nlohmann::ordered_json systemCheckJson(const std::vector<std::pair<std::string, std::string>>& entries) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries) {
        // A repeated key keeps its first position but takes the last value.
        object[key] = value;
    }
    return object;
}

nlohmann::ordered_json Inventory::toJson() const {
    nlohmann::ordered_json plugins = nlohmann::ordered_json::array();
    for (const auto& [plugin, services] : byPlugin()) {
        nlohmann::ordered_json serviceList = nlohmann::ordered_json::array();
        for (const InventoryService& service : services) {
            serviceList.push_back({{"type", service.type},
                                   {"pattern", service.pattern},
                                   {"systemCheck", systemCheckJson(service.systemCheck)}});
        }
        plugins.push_back({{"plugin", plugin}, {"services", serviceList}});
    }
    return plugins;
}

}  // namespace navu::tool
