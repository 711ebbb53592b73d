/*
 * Checks how a plugin manager reports the services of its plugins as one string divided by control
 * characters, and how readInventory turns that string back into entries. Expected strings are put
 * together by pair() and block() and compared whole, so one separator too many or too few fails a
 * test. The manager already registers plugins while it is constructed, so the home directory has
 * to point at the prepared tree before that. Asking for ALL_PLUGINS is not a plain read: it
 * registers what is still outstanding, so the order of the queries within a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "plugin2/InventoryEntry.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"

using navu::plugin2::InventoryEntry;
using navu::plugin2::PluginManager;
using navu::plugin2::readInventory;
using navutest::LogCapture;
using navutest::PluginTree;
using navutest::RecordingObserver;
using navutest::TestablePluginManager;
using navutest::useHomeDir;
using navutest::versionNames;

namespace {

// The data string separators, named for readability of the expected bytes.
const std::string kFs = "\x1c";
const std::string kGs = "\x1d";
const std::string kRs = "\x1e";

// Each pair closes with its own kGs, so pairs can be strung together without a joiner: pair("K",
// "V1,V2") is RS K RS V1,V2 RS GS.
std::string pair(const std::string& key, const std::string& value) {
    return kRs + key + kRs + value + kRs + kGs;
}

// The closing kFs also divides a block from the plugin name that follows, so a full text is one
// leading kFs and then the blocks. With plugin "p", type "t" and pattern "x" the result is p FS GS
// RS Servicetyp RS t RS GS RS Datenartversion RS x RS GS FS. systemCheckPairs has to consist of
// whole pair() results, in the order expected in the output.
std::string block(const std::string& plugin, const std::string& type, const std::string& pattern,
                  const std::string& systemCheckPairs = "") {
    return plugin + kFs + kGs + pair("Servicetyp", type) + pair("Datenartversion", pattern) + systemCheckPairs + kFs;
}

// Strings at namespace scope are initialised from top to bottom within a source file, so this must
// stay below the separators that block() uses.
const std::string kCommonDataBlocks = block("commonData.dll", "FEHLERTEXT_SERVICE", "Fehlertext.*") +
                                      block("commonData.dll", "PROCESSINGINFO_SERVICE", "ProcessingInfo.*") +
                                      block("commonData.dll", "NAVU_SELECTLIST_SERVICE", "Common_.*");

// The multi-service plugin's system check information holds Z -> z1,
// K -> V1, V2 (as a nested list) and an entry with an empty key.
const std::string kMultiBlocks =
    block("checkMulti.dll", "NAVU_SELECTLIST_SERVICE", "Multi_A.*", pair("K", "V1,V2") + pair("Z", "z1")) +
    block("checkMulti.dll", "PROCESSINGINFO_SERVICE", "Multi_P.*") +
    block("checkMulti.dll", "NAVU_SELECTLIST_SERVICE", "Multi_B.*") + block("checkMulti.dll", "UNBEKANNT", "Multi_U.*");

// Members are destroyed in reverse order: the manager goes first, while the observer it points to
// and the tree with its libraries still exist.
class Inventory : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("checkMulti", "plugins2/checkMulti.dll");
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        useHomeDir(tree.root());
        manager = std::make_unique<TestablePluginManager>(&observer);
    }
    PluginTree tree;
    RecordingObserver observer;
    std::unique_ptr<TestablePluginManager> manager;
};

TEST_F(Inventory, ReportsEveryServiceOfTheSelectedPluginsByteForByte) {
    EXPECT_EQ(manager->getInfos(PluginManager::REGISTERED_PLUGINS), kFs + kCommonDataBlocks);
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);

    // This query registers checkMulti.dll on the way, which is why REGISTERED_PLUGINS counts 1
    // above and 2 below. The library does not stay loaded afterwards, so LOADED_PLUGINS still
    // yields the commonData blocks alone.
    EXPECT_EQ(manager->getInfos(PluginManager::ALL_PLUGINS), kFs + kCommonDataBlocks + kMultiBlocks);
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 2u);
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::ALL_PLUGINS), 2u);
    EXPECT_EQ(manager->getInfos(PluginManager::LOADED_PLUGINS), kFs + kCommonDataBlocks);

    const auto versions = manager->getVersions(PluginManager::ALL_PLUGINS);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].name, "checkMulti.dll");
    EXPECT_EQ(versions[1].productVersion, "23.1.0.0");
    EXPECT_EQ(versions[1].fileVersion, "2023.1.0.7");
}

TEST_F(Inventory, ReaderGivesBackEveryServiceWithItsSystemCheckInformation) {
    using Info = std::map<std::string, std::vector<std::string>>;
    const std::vector<InventoryEntry> expected = {
        {"commonData.dll", "FEHLERTEXT_SERVICE", "Fehlertext.*", {}},
        {"commonData.dll", "PROCESSINGINFO_SERVICE", "ProcessingInfo.*", {}},
        {"commonData.dll", "NAVU_SELECTLIST_SERVICE", "Common_.*", {}},
        {"checkMulti.dll", "NAVU_SELECTLIST_SERVICE", "Multi_A.*", Info{{"K", {"V1", "V2"}}, {"Z", {"z1"}}}},
        {"checkMulti.dll", "PROCESSINGINFO_SERVICE", "Multi_P.*", {}},
        {"checkMulti.dll", "NAVU_SELECTLIST_SERVICE", "Multi_B.*", {}},
        {"checkMulti.dll", "UNBEKANNT", "Multi_U.*", {}},
    };
    // The joined value "V1,V2" has to come back as two strings. Service type and pattern fill
    // fields of their own and do not appear in the map, which is therefore empty for a service
    // without further pairs.
    EXPECT_EQ(readInventory(manager->getInfos(PluginManager::ALL_PLUGINS)), expected);
}

TEST(InventoryReader, KeepsEmptyValuesAndSkipsWhatIsNoService) {
    // checkB.dll stands between two services, but its only pair is Quelle and it names no service
    // type. It has to be dropped without disturbing the reading of checkC.dll behind it.
    const std::string text =
        kFs + block("checkA.dll", "NAVU_SELECTLIST_SERVICE", "", pair("Leer", "") + pair("K", ",x")) + "checkB.dll" +
        kFs + kGs + pair("Quelle", "B") + kFs + block("checkC.dll", "FEHLERTEXT_SERVICE", "C.*");
    const std::vector<InventoryEntry> read = readInventory(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].pluginFile, "checkA.dll");
    EXPECT_EQ(read[0].pattern, "");
    // An empty value is read as a list with one empty string, not as an empty list, and ",x"
    // splits into "" and "x".
    EXPECT_EQ(read[0].systemCheckInfo,
              (std::map<std::string, std::vector<std::string>>{{"K", {"", "x"}}, {"Leer", {""}}}));
    EXPECT_EQ(read[1].pluginFile, "checkC.dll");
    EXPECT_EQ(read[1].serviceType, "FEHLERTEXT_SERVICE");
    // An empty text, a name without any separator and a block that ends before its first pair all
    // give an empty result instead of a partial entry.
    for (const std::string& notAnInventory : {std::string(), std::string("checkA.dll"), kFs + "x" + kFs + kGs}) {
        EXPECT_TRUE(readInventory(notAnInventory).empty());
    }
}

TEST_F(Inventory, PluginsInUseAreThoseWithAUseAndALoadedLibrary) {
    manager->registerPlugins("");
    // Index 0 is commonData.dll, which the constructor registered; checkMulti.dll came second,
    // with the call above.
    navu::plugin2::PluginV2* multi = observer.instantiated.at(1);
    // commonData.dll is loaded at this point but nobody uses it, so a loaded library alone does
    // not count as in use.
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::PLUGINS_IN_USE), 0u);
    // A use also brings the library in: LOADED_PLUGINS is 2 further down, commonData.dll and this
    // one.
    multi->notifyUse();
    EXPECT_EQ(manager->getInfos(PluginManager::PLUGINS_IN_USE), kFs + kMultiBlocks);
    EXPECT_EQ(versionNames(manager->getVersions(PluginManager::PLUGINS_IN_USE)),
              (std::vector<std::string>{"checkMulti.dll"}));
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::LOADED_PLUGINS), 2u);
    multi->release();
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::PLUGINS_IN_USE), 0u);
}

TEST_F(Inventory, UnknownFilterSelectsNothingAndRegistersNothing) {
    const auto unknown = static_cast<PluginManager::PluginFilter>(4);
    LogCapture log{NAVU_LOG_TRACE};
    EXPECT_EQ(manager->getNumberOfPlugins(unknown), 0u);
    EXPECT_EQ(manager->getInfos(unknown), "");
    EXPECT_TRUE(manager->getVersions(unknown).empty());
    // A filter that matches no case must not set off the registration that ALL_PLUGINS does;
    // checkMulti.dll stays unregistered, as the count of 1 below confirms.
    EXPECT_FALSE(log.contains("Registriere"));
    EXPECT_EQ(manager->getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);
}

TEST(InventoryEdges, EntriesLeftWithoutRecordAreCountedLoggedAndNotVersioned) {
    PluginTree empty;
    PluginTree plugins;
    const std::string path = plugins.addPlugin("checkGood", "checkA.dll");
    useHomeDir(empty.root());
    TestablePluginManager manager(nullptr);  // finds nothing: every entry counts as registered
    // The new path brings in a file, but the mark that everything is registered remains from the
    // constructor's empty search. The file is therefore counted under ALL_PLUGINS without ever
    // getting a record.
    manager.setPluginSearchPath(plugins.root());

    LogCapture log{NAVU_LOG_INFO};
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS), 1u);
    // Drops the lines of the count, so that the message looked for below can only come from
    // getInfos.
    log.clear();
    EXPECT_EQ(manager.getInfos(PluginManager::ALL_PLUGINS), "");
    EXPECT_TRUE(
        log.contains("Das Plugin " + path + " ist nicht registriert. Es liegen daher keine Informationen vor."));
    EXPECT_TRUE(manager.getVersions(PluginManager::ALL_PLUGINS).empty());
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 0u);
}

// A separator byte copied into the inventory would shift every entry behind
// it for whoever reads it: such a file is not taken at the walk, such a
// description not at the registration.
TEST(InventoryEdges, PluginFileNameWithSeparatorByteIsIgnoredWithAMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names cannot hold control characters";
#else
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "\x1fed" would be read as a single escape with the value 1fed.
    tree.addPlugin("checkGood", "plugins2/checkShift\x1f"
                                "ed.dll");
    tree.addPlugin("checkMulti", "plugins2/checkMulti.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_WARNING};
    TestablePluginManager manager(nullptr);

    // An ignored file is no failure of the registration, so the result stays true.
    EXPECT_TRUE(manager.registerPlugins(""));

    EXPECT_THAT(log.lines(),
                ::testing::ElementsAre(navutest::LogLine{
                    3, "navu::plugin2::PluginManager::searchPluginsRecursively  Plugin wird ignoriert, sein Dateiname "
                       "enthaelt ein Trennzeichen des Datenstrings: " +
                           tree.path("plugins2/checkShift\\x1Fed.dll")}));
    EXPECT_EQ(manager.getInfos(PluginManager::ALL_PLUGINS), kFs + kCommonDataBlocks + kMultiBlocks);
#endif
}

TEST(InventoryEdges, DescriptionWhosePatternHoldsASeparatorByteIsRefusedWithAMessage) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkSeparatorPattern", "plugins2/checkSeparator.dll");
    tree.addPlugin("checkMulti", "plugins2/checkMulti.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_WARNING};
    TestablePluginManager manager(nullptr);

    EXPECT_TRUE(manager.registerPlugins(""));

    // Only the description is refused, not the plugin: registration succeeds, checkSeparator.dll
    // is listed among the versions below, and it merely adds no block to the inventory.
    EXPECT_THAT(log.lines(), ::testing::ElementsAre(navutest::LogLine{
                                 4, "navu::plugin2::PluginV2::addRegexPluginServiceDescription  Dienstbeschreibung des "
                                    "Plugins checkSeparator.dll abgelehnt, ihr Muster enthaelt ein Trennzeichen des "
                                    "Datenstrings: Sep\\x1D.*"}));
    EXPECT_EQ(manager.getInfos(PluginManager::ALL_PLUGINS), kFs + kCommonDataBlocks + kMultiBlocks);
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkMulti.dll", "checkSeparator.dll"}));
}

TEST(InventoryEdges, EmptyRegistryReportsNothingForEveryFilter) {
    PluginTree empty;
    useHomeDir(empty.root());
    TestablePluginManager manager(nullptr);
    for (auto filter : {PluginManager::ALL_PLUGINS, PluginManager::REGISTERED_PLUGINS, PluginManager::LOADED_PLUGINS,
                        PluginManager::PLUGINS_IN_USE}) {
        EXPECT_EQ(manager.getNumberOfPlugins(filter), 0u);
        // With nothing to report the text is entirely empty; the leading kFs appears only in front
        // of blocks.
        EXPECT_EQ(manager.getInfos(filter), "");
        EXPECT_TRUE(manager.getVersions(filter).empty());
    }
}

}  // namespace
