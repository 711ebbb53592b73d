#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "plugin2/detail/EntriesByPlugin.h"
#include "plugin2/detail/NodeMemory.h"
#include "plugin2/detail/ServiceMap.h"

namespace {

namespace detail = navu::plugin2::detail;
using detail::ServiceMap;
using navu::plugin2::PluginV2;

TEST(ServiceMapKey, OrdersAndFindsKeysAsTheirTextWhetherHeldInlineOrNot) {
    const std::size_t inlineCapacity = detail::ServiceMapKey::kInlineCapacity;
    const std::vector<std::string> texts = {
        "",
        std::string(inlineCapacity, 'b'),
        std::string(inlineCapacity + 1, 'b'),
        std::string(inlineCapacity - 1, 'b') + "a",
        "FEHLERTEXT_SERVICE:ESt_.*",
        "FEHLERTEXT_SERVICE:" + std::string(300, 'x'),
    };
    ServiceMap serviceMap;
    for (const std::string& text : texts) {
        serviceMap.emplace(std::piecewise_construct, std::forward_as_tuple(text), std::forward_as_tuple(nullptr));
    }
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> inMapOrder;
    for (const auto& entry : serviceMap) {
        inMapOrder.emplace_back(entry.first.text());
    }
    EXPECT_EQ(inMapOrder, expected);
    for (const std::string& text : texts) {
        const auto found = serviceMap.find(std::string_view(text));
        ASSERT_NE(found, serviceMap.end()) << text;
        EXPECT_EQ(found->first.text(), text);
    }
    EXPECT_EQ(serviceMap.find(std::string_view(std::string(inlineCapacity + 2, 'b'))), serviceMap.end());
}

// Plugins with one or several entries, added, removed and taken in a
// shuffled order, as registrations, replaced duplicates and destroyed plugins
// do: the index always answers as a multimap of the same entries. A few
// plugins keep the index at its smallest size, where runs of slots wrap
// around its end; many make it grow; one plugin may hold thousands.
TEST(EntriesByPlugin, AnswersAsAMultimapThroughAnyOrderOfAddingRemovingAndTaking) {
    struct Shape {
        int plugins;
        int entries;
    };
    for (const Shape shape : {Shape{4, 7}, Shape{6, 8}, Shape{3, 60}, Shape{1, 3000}, Shape{1000, 4000}}) {
        SCOPED_TRACE(std::to_string(shape.plugins) + " plugins, " + std::to_string(shape.entries) + " entries");
        ServiceMap serviceMap;
        std::vector<ServiceMap::iterator> entries;
        entries.reserve(shape.entries);
        for (int entry = 0; entry < shape.entries; ++entry) {
            entries.push_back(serviceMap
                                  .emplace(std::piecewise_construct, std::forward_as_tuple(std::to_string(entry)),
                                           std::forward_as_tuple(nullptr))
                                  .first);
        }
        std::mt19937 random(20261224);
        // Aligned addresses anywhere, as records have; never read.
        std::vector<const PluginV2*> plugins;
        for (int plugin = 0; plugin <= shape.plugins; ++plugin) {
            const auto address = (std::uintptr_t{random()} << 4) | std::uintptr_t{0x10};
            // NOLINTNEXTLINE(performance-no-int-to-ptr): a made-up address is what the index is given.
            plugins.push_back(reinterpret_cast<const PluginV2*>(address));
        }
        const auto anyPlugin = [&] { return plugins[random() % shape.plugins]; };
        detail::EntriesByPlugin index;
        std::multimap<const PluginV2*, ServiceMap::iterator> model;
        const auto takeAndCompare = [&](const PluginV2* plugin) {
            boost::container::small_vector<ServiceMap::iterator, 4> taken;
            index.takeEntriesOf(plugin, taken);
            std::vector<const void*> takenNodes;
            for (const ServiceMap::iterator entry : taken) {
                takenNodes.push_back(&*entry);
            }
            std::vector<const void*> expectedNodes;
            const auto [first, last] = model.equal_range(plugin);
            for (auto position = first; position != last; ++position) {
                expectedNodes.push_back(&*position->second);
            }
            model.erase(first, last);
            std::sort(takenNodes.begin(), takenNodes.end());
            std::sort(expectedNodes.begin(), expectedNodes.end());
            EXPECT_EQ(takenNodes, expectedNodes);
        };
        for (int round = 0; round < 2000; ++round) {
            for (int entry = 0; entry < shape.entries; ++entry) {
                const PluginV2* plugin = anyPlugin();
                index.add(plugin, entries[entry]);
                model.emplace(plugin, entries[entry]);
                if (random() % 7 == 0) {
                    // A duplicate key handed to another plugin: any entry, a
                    // plugin's first as well as one added later.
                    auto moved = std::next(model.begin(), static_cast<long>(random() % model.size()));
                    const ServiceMap::iterator movedEntry = moved->second;
                    const PluginV2* other = anyPlugin();
                    index.remove(moved->first, movedEntry);
                    model.erase(moved);
                    index.add(other, movedEntry);
                    model.emplace(other, movedEntry);
                }
                if (random() % 5 == 0) {
                    takeAndCompare(anyPlugin());
                }
            }
            // A removal of what is not there changes nothing.
            index.remove(plugins[shape.plugins], entries[0]);
            std::shuffle(plugins.begin(), plugins.end(), random);
            for (const PluginV2* plugin : plugins) {
                takeAndCompare(plugin);
            }
            ASSERT_TRUE(model.empty());
            if (shape.entries > 100 && round == 2) {
                break;
            }
        }
    }
}

// Nodes given back are taken again before any new memory, so forgetting and
// recording thousands of entries hands the heap nothing; a request of another
// size is served as the heap would serve it.
TEST(NodeMemory, ServesTheNodesOfAMapAgainFromTheBlocksItGaveBack) {
    detail::NodeMemory memory;
    ServiceMap serviceMap(&memory);
    const auto recordAll = [&serviceMap] {
        std::set<const void*> nodes;
        for (int entry = 0; entry < 1000; ++entry) {
            const auto position = serviceMap
                                      .emplace(std::piecewise_construct, std::forward_as_tuple(std::to_string(entry)),
                                               std::forward_as_tuple(nullptr))
                                      .first;
            nodes.insert(&*position);
        }
        return nodes;
    };
    const std::set<const void*> first = recordAll();
    serviceMap.clear();
    const std::set<const void*> second = recordAll();
    EXPECT_EQ(second, first);
    EXPECT_EQ(serviceMap.size(), 1000u);

    std::pmr::vector<char> otherSize(5000, 'x', &memory);
    EXPECT_EQ(std::count(otherSize.begin(), otherSize.end(), 'x'), 5000);
}

}  // namespace
