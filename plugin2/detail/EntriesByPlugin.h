#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "plugin2/detail/ServiceMap.h"

namespace navu::plugin2 {
class PluginV2;
}

namespace navu::plugin2::detail {

// The service-map entries whose description belongs to each plugin, so that
// forgetting a plugin touches its own entries only. Held in two arrays, one
// slot per plugin with its first entry and a chain of its further entries:
// adding and removing allocate nothing but the arrays' growth, and each
// costs the same however many entries the plugin has.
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
    static constexpr std::uint32_t kNoLink = ~std::uint32_t{0};
    static constexpr std::size_t kMinimumSlots = 16;

    struct Slot {
        const PluginV2* plugin = nullptr;  // null for a free slot
        ServiceMap::iterator entry;
        std::uint32_t further = kNoLink;  // the plugin's next entry in `links`
    };
    struct Link {
        ServiceMap::iterator entry;
        std::uint32_t next = kNoLink;  // the next link of the same plugin, or of the free ones
    };

    // The slot holding `plugin`, or the free slot that ends its search.
    std::size_t find(const PluginV2* plugin) const;
    std::size_t homeOf(const PluginV2* plugin) const;
    std::size_t next(std::size_t index) const { return (index + 1) & (slots.size() - 1); }
    void freeSlot(std::size_t index);
    void growSlots();
    std::uint32_t newLink(ServiceMap::iterator entry, std::uint32_t next);
    void freeLink(std::uint32_t link);

    // A power of two long, at most half in use, so that every run of used
    // slots ends at a free one.
    std::vector<Slot> slots;
    std::size_t usedSlots = 0;
    // How far a spread address is shifted to pick one of the slots.
    unsigned homeShift = 0;
    std::vector<Link> links;
    std::uint32_t firstFreeLink = kNoLink;
};

}  // namespace navu::plugin2::detail
