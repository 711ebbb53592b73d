#pragma once

#include "plugin2/detail/EntriesByPlugin.h"
#include "plugin2/detail/NodeMemory.h"
#include "plugin2/detail/ServiceMap.h"

namespace navu::plugin2::detail {

// What the service factory recorded: its map and the entries of each plugin.
struct ServiceRecords {
    // The map's nodes, kept from one registration to the next.
    NodeMemory mapNodes;
    ServiceMap serviceMap{&mapNodes};
    EntriesByPlugin entriesByPlugin;
};

}  // namespace navu::plugin2::detail
