#pragma once

// Internal to navuplugin2.

#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plugin2/detail/EntryPool.h"

namespace navu::plugin2 {
class PluginV2;
class RegexPluginServiceDescription;
}  // namespace navu::plugin2

namespace navu::plugin2::detail {

// Map keys in byte order, also against a key held in a plain std::string.
struct ServiceMapKeyOrder {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const { return left < right; }
};

using ServiceMap = std::pmr::map<std::pmr::string, RegexPluginServiceDescription*, ServiceMapKeyOrder>;
// The map entries whose description belongs to each plugin.
using EntriesByPlugin = std::pmr::unordered_multimap<const PluginV2*, ServiceMap::iterator>;

// The service factory's record of descriptions by map key, with the index
// that lets forgetting a plugin touch its own entries only. Every node and
// key comes from a pool of its own, so that forgetting thousands of plugins
// at once gives no small block back to the heap one by one: the heap would
// merge each of them at its next large request, and the pool keeps its
// memory for the next registration instead, until nothing is recorded.
// Used under the library lock only.
struct ServiceRecords {
    EntryPool entryMemory;
    ServiceMap serviceMap{&entryMemory};
    EntriesByPlugin entriesByPlugin{&entryMemory};
};

}  // namespace navu::plugin2::detail
