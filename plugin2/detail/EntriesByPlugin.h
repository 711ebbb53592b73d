#pragma once

#include <cstddef>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "plugin2/detail/ServiceMap.h"

namespace navu::plugin2 {
class PluginV2;
}

namespace navu::plugin2::detail {

// The service-map entries whose description belongs to each plugin, so that
// forgetting a plugin touches its own entries only. One open-addressed array:
// adding and removing an entry allocate nothing but the array's growth.
class EntriesByPlugin {
public:
    // `plugin` is not null.
    void add(const PluginV2* plugin, ServiceMap::iterator entry);
    // Removes `entry` of `plugin`, if it was added.
    void remove(const PluginV2* plugin, ServiceMap::iterator entry);
    // Removes every entry of `plugin` and appends it to `entries`, in no particular order.
    void takeEntriesOf(const PluginV2* plugin, boost::container::small_vector_base<ServiceMap::iterator>& entries);
    void clear();

private:
    struct Slot {
        const PluginV2* plugin = nullptr;  // null for a free slot
        ServiceMap::iterator entry;
    };

    std::size_t homeOf(const PluginV2* plugin) const;
    std::size_t next(std::size_t index) const { return (index + 1) & (slots.size() - 1); }
    void freeSlot(std::size_t index);
    void grow();

    // A power of two long, at most half in use, so that every run of used
    // slots ends at a free one.
    std::vector<Slot> slots;
    std::size_t used = 0;
    // How far a spread address is shifted to pick one of the slots.
    unsigned homeShift = 0;
    static constexpr std::size_t minimumSize = 16;
};

}  // namespace navu::plugin2::detail
