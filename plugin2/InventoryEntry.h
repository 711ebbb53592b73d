#pragma once

#include <map>
#include <string>
#include <vector>

#include "plugin2/Plugin2Export.h"

namespace navu::plugin2 {

// One service of the inventory that PluginManager::getInfos returns.
struct InventoryEntry {
    // The plugin's file name ("checkUSt.dll"), as the versions list names it.
    std::string pluginFile;
    // The service type's name ("NAVU_SELECTLIST_SERVICE"; "UNBEKANNT" for a
    // type the library does not know).
    std::string serviceType;
    // The competence pattern, as the plugin gave it.
    std::string pattern;
    // The system check information: each key with its values, keys in
    // ascending byte order.
    std::map<std::string, std::vector<std::string>> systemCheckInfo;

    friend bool operator==(const InventoryEntry& a, const InventoryEntry& b) {
        return a.pluginFile == b.pluginFile && a.serviceType == b.serviceType && a.pattern == b.pattern &&
               a.systemCheckInfo == b.systemCheckInfo;
    }
    friend bool operator!=(const InventoryEntry& a, const InventoryEntry& b) { return !(a == b); }
};

// The services of an inventory data string, in its order. The text is read
// as getInfos writes it: per service the plugin file name, then a region of
// the pairs "Servicetyp", "Datenartversion" and one pair per system check
// key, its values joined by ",". Never fails: a region that is no service
// (no "Servicetyp" pair first) is left out, and a text that is no inventory
// gives no entries.
NAVU_PLUGIN2_API std::vector<InventoryEntry> readInventory(const std::string& inventory);

}  // namespace navu::plugin2
