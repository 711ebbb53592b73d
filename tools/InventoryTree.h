#pragma once

#include <ostream>

namespace navu::tool {

class Inventory;

// The inventory as an indented tree for the terminal: each plugin, its
// services by type, each service's competence pattern and system check entries.
class InventoryTree {
public:
    explicit InventoryTree(const Inventory& inventory) : inventory(inventory) {}

    void print(std::ostream& out) const;

private:
    const Inventory& inventory;
};

}  // namespace navu::tool
