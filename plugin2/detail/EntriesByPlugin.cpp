#include "plugin2/detail/EntriesByPlugin.h"

#include <cstdint>
#include <utility>

namespace navu::plugin2::detail {

std::size_t EntriesByPlugin::homeOf(const PluginV2* plugin) const {
    // Records are aligned alike and allocated close together: the
    // multiplication carries every address bit into the top bits, which pick
    // the slot.
    constexpr std::uintptr_t spread = sizeof(std::uintptr_t) == 8 ? static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ULL)
                                                                  : static_cast<std::uintptr_t>(0x9E3779B9UL);
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(plugin) * spread) >> homeShift);
}

void EntriesByPlugin::add(const PluginV2* plugin, ServiceMap::iterator entry) {
    if ((used + 1) * 2 > slots.size()) {
        grow();
    }
    std::size_t index = homeOf(plugin);
    while (slots[index].plugin != nullptr) {
        index = next(index);
    }
    slots[index] = Slot{plugin, entry};
    ++used;
}

void EntriesByPlugin::remove(const PluginV2* plugin, ServiceMap::iterator entry) {
    if (slots.empty()) {
        return;
    }
    for (std::size_t index = homeOf(plugin); slots[index].plugin != nullptr; index = next(index)) {
        if (slots[index].plugin == plugin && slots[index].entry == entry) {
            freeSlot(index);
            return;
        }
    }
}

void EntriesByPlugin::takeEntriesOf(const PluginV2* plugin,
                                    boost::container::small_vector_base<ServiceMap::iterator>& entries) {
    if (slots.empty()) {
        return;
    }
    std::size_t index = homeOf(plugin);
    while (slots[index].plugin != nullptr) {
        if (slots[index].plugin == plugin) {
            entries.push_back(slots[index].entry);
            // Freeing moves a later slot of the run here, which is looked at next.
            freeSlot(index);
        } else {
            index = next(index);
        }
    }
}

void EntriesByPlugin::clear() {
    std::vector<Slot>().swap(slots);
    used = 0;
    homeShift = 0;
}

void EntriesByPlugin::freeSlot(std::size_t index) {
    // Moves back every later slot of the run that its search would no longer
    // reach across the freed one, so that no search needs a marker for it.
    std::size_t hole = index;
    for (std::size_t candidate = next(hole); slots[candidate].plugin != nullptr; candidate = next(candidate)) {
        const std::size_t home = homeOf(slots[candidate].plugin);
        const bool reachableWithoutHole =
            hole <= candidate ? (hole < home && home <= candidate) : (hole < home || home <= candidate);
        if (!reachableWithoutHole) {
            slots[hole] = slots[candidate];
            hole = candidate;
        }
    }
    slots[hole] = Slot{};
    --used;
}

void EntriesByPlugin::grow() {
    const std::size_t size = slots.empty() ? minimumSize : slots.size() * 2;
    std::vector<Slot> previous = std::exchange(slots, std::vector<Slot>(size));
    homeShift = sizeof(std::uintptr_t) * 8;
    for (std::size_t bits = size; bits > 1; bits >>= 1) {
        --homeShift;
    }
    used = 0;
    for (const Slot& slot : previous) {
        if (slot.plugin != nullptr) {
            add(slot.plugin, slot.entry);
        }
    }
}

}  // namespace navu::plugin2::detail
