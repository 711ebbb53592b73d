/*
 * Prints the plugin groups of an inventory with deeper indentation for services and their entries.
 * An inventory without services prints nothing, so the caller has to report that case.
 */
#include "tools/InventoryTree.h"

#include "tools/Inventory.h"

namespace navu::tool {

void InventoryTree::print(std::ostream& out) const {
    bool first = true;
    for (const auto& [plugin, services] : inventory.byPlugin()) {
        // The blank line goes between plugins, so there is none before the first or after the
        // last.
        if (!first) {
            out << '\n';
        }
        first = false;
        out << "Plugin " << plugin << '\n';
        for (const InventoryService& service : services) {
            out << "  Service " << service.type << '\n';
            out << "    Competence pattern: " << service.pattern << '\n';
            if (service.systemCheck.empty()) {
                out << "    System check information: none\n";
                continue;
            }
            out << "    System check information:\n";
            for (const auto& [key, value] : service.systemCheck) {
                out << "      " << key << ": " << value << '\n';
            }
        }
    }
}

}  // namespace navu::tool
