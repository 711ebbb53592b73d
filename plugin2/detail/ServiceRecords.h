#pragma once

#include "plugin2/detail/EntriesByPlugin.h"
#include "plugin2/detail/ServiceMap.h"

namespace navu::plugin2::detail {

// What the service factory recorded: its map and the entries of each plugin.
struct ServiceRecords {
    ServiceMap serviceMap;
    EntriesByPlugin entriesByPlugin;
};

}  // namespace navu::plugin2::detail
