// The public inventory reader gives back, for the example plugins, what the
// library holds for each of their service descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin2/InventoryEntry.h"
#include "plugin2/RegexPluginServiceDescription.h"
#include "plugin2/rules/ServiceTypeName.h"
#include "tests/plugin2/HostFixtures.h"
#include "util/DataStringParser.h"

namespace {

using navu::plugin2::InventoryEntry;
using navu::plugin2::PluginManager;

// Builds the same list twice, once from the manager's info text and once from the live plugin
// objects, and compares them element by element, so the order of the entries counts too.
TEST(ExampleInventory, ReaderGivesBackEveryDescriptionOfTheExamplePlugins) {
    // The settings are process-wide and have to name the example directory before the manager is
    // created.
    navutest::useHomeDir(NAVU_EXAMPLE_PLUGIN_HOME);
    // Declared before the manager, which holds a pointer to it, so that it is destroyed after the
    // manager.
    navutest::RecordingObserver observer;
    navutest::TestablePluginManager manager(&observer);
    const std::vector<InventoryEntry> read = navu::plugin2::readInventory(manager.getInfos(PluginManager::ALL_PLUGINS));

    std::vector<InventoryEntry> held;
    for (const navu::plugin2::PluginV2* plugin : observer.instantiated) {
        for (const navu::plugin2::RegexPluginServiceDescription* description :
             plugin->getRegexPluginServiceDescriptions()) {
            held.push_back({plugin->getName(), navu::plugin2::rules::serviceTypeName(description->getType()),
                            description->getRegex(),
                            navu::navuutil::common::parseDataString(description->getSystemCheckInfo())});
        }
    }
    // Two empty lists would compare equal, so the minimum keeps the test from passing when no
    // plugin was loaded.
    ASSERT_GE(held.size(), 6u) << "the example plugins were not all registered";
    EXPECT_EQ(read, held);
}

}  // namespace
