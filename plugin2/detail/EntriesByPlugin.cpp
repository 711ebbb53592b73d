#include "plugin2/detail/EntriesByPlugin.h"

#include <utility>

namespace navu::plugin2::detail {

std::size_t EntriesByPlugin::homeOf(const PluginV2* plugin) const {
    // Records are aligned alike and allocated close together: the
    // multiplication carries every address bit into the top bits, which pick
    // the slot.
    constexpr std::uintptr_t kSpread = sizeof(std::uintptr_t) == 8 ? static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ULL)
                                                                   : static_cast<std::uintptr_t>(0x9E3779B9UL);
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(plugin) * kSpread) >> homeShift);
}

// Returns the plugin's slot, or the empty slot where it would go. It needs a non-empty table, and
// ends because at least half of the slots stay empty.
std::size_t EntriesByPlugin::find(const PluginV2* plugin) const {
    std::size_t index = homeOf(plugin);
    while (slots[index].plugin != nullptr && slots[index].plugin != plugin) {
        index = next(index);
    }
    return index;
}

void EntriesByPlugin::add(const PluginV2* plugin, ServiceMap::iterator entry) {
    if ((usedSlots + 1) * 2 > slots.size()) {
        growSlots();
    }
    Slot& slot = slots[find(plugin)];
    if (slot.plugin == nullptr) {
        slot = Slot{plugin, entry, kNoLink};
        ++usedSlots;
        return;
    }
    slot.further = newLink(entry, slot.further);
}

void EntriesByPlugin::remove(const PluginV2* plugin, ServiceMap::iterator entry) {
    if (slots.empty()) {
        return;
    }
    const std::size_t index = find(plugin);
    Slot& slot = slots[index];
    if (slot.plugin == nullptr) {
        return;
    }
    if (slot.entry == entry) {
        if (slot.further == kNoLink) {
            freeSlot(index);
            return;
        }
        const std::uint32_t first = slot.further;
        slot.entry = links[first].entry;
        slot.further = links[first].next;
        freeLink(first);
        return;
    }
    for (std::uint32_t* link = &slot.further; *link != kNoLink; link = &links[*link].next) {
        if (links[*link].entry == entry) {
            const std::uint32_t found = *link;
            *link = links[found].next;
            freeLink(found);
            return;
        }
    }
}

void EntriesByPlugin::takeEntriesOf(const PluginV2* plugin,
                                    boost::container::small_vector_base<ServiceMap::iterator>& entries) {
    if (slots.empty()) {
        return;
    }
    const std::size_t index = find(plugin);
    if (slots[index].plugin == nullptr) {
        return;
    }
    entries.push_back(slots[index].entry);
    for (std::uint32_t link = slots[index].further; link != kNoLink;) {
        entries.push_back(links[link].entry);
        const std::uint32_t following = links[link].next;
        freeLink(link);
        link = following;
    }
    freeSlot(index);
}

void EntriesByPlugin::clear() {
    std::vector<Slot>().swap(slots);
    usedSlots = 0;
    homeShift = 0;
    std::vector<Link>().swap(links);
    firstFreeLink = kNoLink;
}

void EntriesByPlugin::freeSlot(std::size_t index) {
    // Moves back every later slot of the run that its search would no longer
    // reach across the freed one, so that no search needs a marker for it.
    std::size_t hole = index;
    // With homes 2, 2 and 3 in slots 2, 3 and 4, freeing slot 2 moves both later ones back by one
    // and empties slot 4. The second form of the test below serves runs that wrap past the end of
    // the table.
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
    --usedSlots;
}

void EntriesByPlugin::growSlots() {
    const std::size_t size = slots.empty() ? kMinimumSlots : slots.size() * 2;
    std::vector<Slot> previous = std::exchange(slots, std::vector<Slot>(size));
    homeShift = sizeof(std::uintptr_t) * 8;
    for (std::size_t bits = size; bits > 1; bits >>= 1) {
        --homeShift;
    }
    for (const Slot& slot : previous) {
        if (slot.plugin != nullptr) {
            slots[find(slot.plugin)] = slot;
        }
    }
}

std::uint32_t EntriesByPlugin::newLink(ServiceMap::iterator entry, std::uint32_t next) {
    if (firstFreeLink != kNoLink) {
        const std::uint32_t link = firstFreeLink;
        firstFreeLink = links[link].next;
        links[link] = Link{entry, next};
        return link;
    }
    links.push_back(Link{entry, next});
    return static_cast<std::uint32_t>(links.size() - 1);
}

void EntriesByPlugin::freeLink(std::uint32_t link) {
    links[link].next = firstFreeLink;
    firstFreeLink = link;
}

}  // namespace navu::plugin2::detail
