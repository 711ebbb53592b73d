// The factory is one instance per process: CTest runs every case of this file
// in a process of its own, so each case starts with a fresh factory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/PluginV2.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::PluginTree;
using navutest::useHomeDir;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

const std::string kRegister = "navu::plugin2::PluginManager::registerPlugins";

// The registration passes a run logged, by their filters.
std::vector<std::string> registrationPasses(const LogCapture& log) {
    // The two spaces are part of the logged text; the filter follows directly after the opening
    // parenthesis.
    const std::string marker = kRegister + "  Registriere Plugins... (";
    std::vector<std::string> filters;
    for (const std::string& text : log.texts()) {
        if (text.compare(0, marker.size(), marker) == 0) {
            // Cuts off the marker in front and the one closing character behind, so a line ending
            // in "(ESt)" yields "ESt" and one ending in "()" yields an empty filter.
            filters.push_back(text.substr(marker.size(), text.size() - marker.size() - 1));
        }
    }
    return filters;
}

// Answers with the name of the plugin that made the service, followed by the requested list name,
// so a test can tell which library won. A null service gives a placeholder, which turns a missing
// service into a readable mismatch instead of a crash. The caller keeps ownership.
std::vector<std::string> entriesOf(const ISelectListService* service) {
    return service != nullptr ? service->getEntries("list") : std::vector<std::string>{"<no service>"};
}

TEST(PluginServiceFactory, FirstRequestStartsTheFactoryAndRegistersByTheKeysFilters) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/forms/checkEst.dll");
    tree.addPlugin("checkGood", "plugins2/checkUst.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_DEBUG};

    // The returned object belongs to the caller; while it lives, its plugin counts as in use.
    std::unique_ptr<ISelectListService> service(
        PluginServiceFactory::createService<ISelectListService>("ESt_2025_Anlage"));

    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkGood", "list"}));
    // The commonData pass comes first, then the key's filters from narrow to wide. Neither
    // "ESt_2025_Anlage" nor "ESt_Anlage" occurs in a file name, but "ESt" selects checkEst.dll.
    // That yields the service, so the final empty filter is not run and checkUst.dll stays
    // unregistered.
    EXPECT_EQ(registrationPasses(log),
              (std::vector<std::string>{"commonData", "ESt_2025_Anlage", "ESt_Anlage", "ESt"}));
    const std::vector<std::string> recorded = log.textsAt(NAVU_LOG_DEBUG);
    // Only a subset is checked, since commonData.dll announces more than the one service named
    // here.
    EXPECT_THAT(recorded, ::testing::IsSupersetOf({
                              "Nehme Service mit dem Schluessel: FEHLERTEXT_SERVICE:Fehlertext.* aus Bibliothek: "
                              "commonData.dll auf.",
                              "Nehme Service mit dem Schluessel: NAVU_SELECTLIST_SERVICE:ESt_.* aus Bibliothek: "
                              "checkEst.dll auf.",
                          }));
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    EXPECT_EQ(navutest::versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkEst.dll"}));
    // Being registered is not being in use: commonData.dll is registered too, but no live service
    // comes from it.
    EXPECT_EQ(navutest::versionNames(manager.getVersions(PluginManager::PLUGINS_IN_USE)),
              (std::vector<std::string>{"checkEst.dll"}));

    service.reset();
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::PLUGINS_IN_USE), 0u);
    // Still loaded until the manager unloads the libraries.
    EXPECT_TRUE(navutest::isMapped(tree.path("plugins2/forms/checkEst.dll")));
    // Must follow the reset of the service, which released the last use of checkEst.dll.
    EXPECT_TRUE(manager.unloadPluginLibraries());
    EXPECT_FALSE(navutest::isMapped(tree.path("plugins2/forms/checkEst.dll")));
}

TEST(PluginServiceFactory, HigherProductVersionWinsADuplicateKey) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    tree.addPlugin("checkGoodNewer", "plugins2/checkB.dll");
    tree.addPlugin("checkGoodSame", "plugins2/checkC.dll");
    tree.addPlugin("checkGoodOlder", "plugins2/checkD.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_INFO};

    // The four plugins all announce "ESt_.*" for the same service type and so compete for one key.
    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("ESt_1"));

    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkGoodNewer", "list"}));
    const std::string duplicate =
        "PluginServiceFactory  Es existiert schon eine Erweiterung mit dem Schluessel: NAVU_SELECTLIST_SERVICE:ESt_.*. "
        "Nutze die Erweiterung mit der hoeheren Version.";
    const std::vector<std::string> texts = log.texts();
    // The message is logged at each collision, whichever side wins: the first of four descriptions
    // meets nothing, the other three each meet a recorded one.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), duplicate), 3);
}

TEST(PluginServiceFactory, EqualProductVersionsKeepTheFirstRegistered) {
    PluginTree tree;
    tree.addPlugin("checkGoodSame", "plugins2/checkA.dll");
    tree.addPlugin("checkGood", "plugins2/checkB.dll");
    useHomeDir(tree.root());
    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("ESt_1"));
    // The library in checkA.dll is registered first, and an equal version does not displace it.
    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkGoodSame", "list"}));
}

TEST(PluginServiceFactory, DestroyedWinnerLeavesItsKeyEmptyEvenWhileTheLoserLives) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    tree.addPlugin("checkGoodNewer", "plugins2/checkB.dll");
    useHomeDir(tree.root());
    PluginServiceFactory* factory = PluginServiceFactory::getInstance();
    PluginManager& manager = factory->getPluginManager();
    manager.registerPlugins("");

    navutest::RecordingObserver observer;
    manager.addObserver(&observer);
    // The reset drops the records of the first registration, so the next call creates both plugins
    // again, this time with the observer attached. Without it, everything would count as
    // registered already and the observer would see no plugin created.
    manager.reset();
    manager.registerPlugins("");
    // The manager was given a plain pointer to a local object, so it is taken back before that
    // object goes out of scope.
    manager.removeObserver(&observer);
    // Stops the test here if the count is off, because the next line reads the second element.
    ASSERT_EQ(observer.instantiated.size(), 2u);
    navu::plugin2::PluginV2* winner = observer.instantiated[1];

    LogCapture log{NAVU_LOG_DEBUG};
    // With false as the second argument the factory keeps its entries and logs nothing; the same
    // call with true removes them.
    factory->pluginDestroyed(winner, false);
    EXPECT_TRUE(log.lines().empty());
    factory->pluginDestroyed(winner, true);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "PluginZerstoert, loesche Service \"NAVU_SELECTLIST_SERVICE\" aus Bibliothek: checkB.dll"}));
    // The losing description was not kept as a spare when checkB.dll replaced it. The request
    // cannot bring it back either, since its passes find both plugins registered already. Hence
    // null, although the plugin from checkA.dll still exists.
    EXPECT_EQ(PluginServiceFactory::createService<ISelectListService>("ESt_1"), nullptr);
}

TEST(PluginServiceFactory, DestroyedPluginTakesExactlyItsOwnEntriesInKeyOrder) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    tree.addPlugin("checkGoodNewer", "plugins2/checkB.dll");
    tree.addPlugin("checkMulti", "plugins2/checkM.dll");
    useHomeDir(tree.root());
    PluginServiceFactory* factory = PluginServiceFactory::getInstance();
    PluginManager& manager = factory->getPluginManager();
    navutest::RecordingObserver observer;
    manager.addObserver(&observer);
    manager.registerPlugins("");
    manager.removeObserver(&observer);
    ASSERT_EQ(observer.instantiated.size(), 3u);
    // The observer lists plugins in the order they were created: checkA.dll, checkB.dll,
    // checkM.dll.
    navu::plugin2::PluginV2* loser = observer.instantiated[0];
    navu::plugin2::PluginV2* multi = observer.instantiated[2];

    LogCapture log{NAVU_LOG_DEBUG};
    // Its one entry had been replaced by the higher version from checkB.dll, so there is nothing
    // left to remove or log. Removal goes by the owning plugin, not by the key, or the winner's
    // entry would be lost here.
    factory->pluginDestroyed(loser, true);
    EXPECT_TRUE(log.lines().empty());
    std::unique_ptr<ISelectListService> winning(PluginServiceFactory::createService<ISelectListService>("ESt_1"));
    EXPECT_EQ(entriesOf(winning.get()), (std::vector<std::string>{"checkGoodNewer", "list"}));
    winning.reset();

    // Announced as Multi_A, Multi_P, Multi_B, Multi_U.
    LogCapture destroyedLog{NAVU_LOG_DEBUG};
    factory->pluginDestroyed(multi, true);
    // Entries go in the order of their map keys, which start with the printed type name. Both
    // select-list entries therefore come together, then PROCESSINGINFO_SERVICE, then UNBEKANNT,
    // although the processing-info one was announced second.
    EXPECT_EQ(destroyedLog.texts(),
              (std::vector<std::string>{
                  "PluginZerstoert, loesche Service \"NAVU_SELECTLIST_SERVICE\" aus Bibliothek: checkM.dll",
                  "PluginZerstoert, loesche Service \"NAVU_SELECTLIST_SERVICE\" aus Bibliothek: checkM.dll",
                  "PluginZerstoert, loesche Service \"PROCESSINGINFO_SERVICE\" aus Bibliothek: checkM.dll",
                  "PluginZerstoert, loesche Service \"UNBEKANNT\" aus Bibliothek: checkM.dll",
              }));
    EXPECT_EQ(PluginServiceFactory::createService<ISelectListService>("Multi_B1"), nullptr);
    // The temporary owner lives until the whole expression ends, so the plain pointer stays valid
    // during the call and the service is deleted afterwards.
    EXPECT_EQ(entriesOf(
                  std::unique_ptr<ISelectListService>(PluginServiceFactory::createService<ISelectListService>("ESt_1"))
                      .get()),
              (std::vector<std::string>{"checkGoodNewer", "list"}));
}

// The search rejects candidates by their literal prefix ("ESt_" here) before
// asking them, unless the check's trace is on; either way letters match in
// any case and a key off the prefix finds nothing.
TEST(PluginServiceFactory, LiteralPrefixOfAPatternMatchesLettersInAnyCaseWithTraceOnOrOff) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    useHomeDir(tree.root());
    // Registers everything up front, so the requests below test only the search and not the
    // filters.
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    for (const navu_log_level_t lowest : {NAVU_LOG_TRACE, NAVU_LOG_DEBUG}) {
        LogCapture log{lowest};
        for (const char* key : {"ESt_1", "est_1", "EST_2025_X"}) {
            std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
            EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkGood", "list"}))
                << key << " at level " << lowest;
        }
        // One key differs in its third letter, one is shorter than the prefix, and one contains
        // the prefix but does not begin with it.
        for (const char* key : {"ESx_1", "ES", "xESt_1"}) {
            EXPECT_EQ(PluginServiceFactory::createService<ISelectListService>(key), nullptr)
                << key << " at level " << lowest;
        }
    }
}

// Neighbours whose patterns begin with the same literal, in either case, are
// compared with a key's beginning once and still each asked beyond it; a
// neighbour with another literal of the same length is compared anew.
TEST(PluginServiceFactory, NeighboursSharingALiteralBeginningAreEachAskedBeyondIt) {
    PluginTree tree;
    // Each plugin's name is also its file name, so the first entry a service returns tells which
    // library answered.
    for (const char* name : {"checkSharedA", "checkSharedB", "checkSharedC", "checkSharedD"}) {
        tree.addPlugin(name, std::string("plugins2/") + name + ".dll");
    }
    useHomeDir(tree.root());
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    // The last two keys guard against accepting a shared beginning as a match. "ESt_2005_X"
    // differs from the served "EST_2005_C" in its last letter, apart from case, and "ESt_2205_D"
    // differs from "ESt_2105_D" in one digit; both must find nothing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> entriesByKey = {
        {"EST_2005_C", {"checkSharedC", "list"}}, {"ESt_2023_A1", {"checkSharedA", "list"}},
        {"est_2095_b", {"checkSharedB", "list"}}, {"ESt_2105_D", {"checkSharedD", "list"}},
        {"ESt_2005_X", {"<no service>"}},         {"ESt_2205_D", {"<no service>"}},
    };
    for (const navu_log_level_t lowest : {NAVU_LOG_TRACE, NAVU_LOG_DEBUG}) {
        const LogCapture log{lowest};
        for (const auto& [key, entries] : entriesByKey) {
            std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
            EXPECT_EQ(entriesOf(service.get()), entries) << key << " at level " << lowest;
        }
    }
}

TEST(PluginServiceFactory, TriesCompetentDescriptionsInKeyOrderUntilOneYieldsAService) {
    PluginTree tree;
    // Added before checkA.dll on purpose: the order of the search comes from the keys and not from
    // the order in which the files are created here.
    tree.addPlugin("checkPatternB", "plugins2/checkB.dll");
    tree.addPlugin("checkPatternA", "plugins2/checkA.dll");
    useHomeDir(tree.root());
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    LogCapture log{NAVU_LOG_ERROR};

    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("ab"));

    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkPatternB", "list"}));
    // The error proves that checkA.dll was asked first, since a service from checkB.dll would have
    // ended the search. A factory function missing from the library costs only that one candidate,
    // and the search goes on.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Konnte die Funktion \"createMissing\" im Plugin \"checkA.dll\" nicht finden."}));
}

TEST(PluginServiceFactory, ServiceOfTheWrongInterfaceEndsTheRequestWithNull) {
    PluginTree tree;
    tree.addPlugin("checkWrongInterface", "plugins2/checkWrong.dll");
    tree.addPlugin("checkRightInterface", "plugins2/checkRight.dll");
    useHomeDir(tree.root());
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    manager.registerPlugins("");

    // Here the first competent description does create an object, but of another interface. That
    // ends the request: unlike a missing factory function, it does not send the search on to the
    // next description.
    EXPECT_EQ(PluginServiceFactory::createService<IFehlertextService>("Wrong_1"), nullptr);
    // The unwanted object was deleted, so it holds no use.
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::PLUGINS_IN_USE), 0u);

    // Another spelling of the key runs into the same description and gets the same answer, so the
    // first failure did not remove it.
    std::unique_ptr<IFehlertextService> right(PluginServiceFactory::createService<IFehlertextService>("WRONG_2"));
    EXPECT_EQ(right, nullptr);
}

TEST(PluginServiceFactory, KeyNobodyServesRunsEveryPassOnceThenRegistersNothingMore) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    useHomeDir(tree.root());
    {
        LogCapture log{NAVU_LOG_INFO};
        EXPECT_EQ(PluginServiceFactory::createService<ISelectListService>("A_B_C_D"), nullptr);
        // No description serves this key, so the search falls through all four filters after the
        // starting commonData pass. The last, empty one registers whatever was still left.
        EXPECT_EQ(registrationPasses(log), (std::vector<std::string>{"commonData", "A_B_C_D", "A_C", "A", ""}));
    }
    LogCapture log{NAVU_LOG_INFO};
    EXPECT_EQ(PluginServiceFactory::createService<ISchemaResolverService>(""), nullptr);
    // The commonData pass belongs to the start of the factory and does not return. An empty key
    // still gives three filters, all empty, and each pass logs its start before it finds nothing
    // left to register.
    EXPECT_EQ(registrationPasses(log), (std::vector<std::string>{"", "", ""}));
    const std::vector<std::string> texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kRegister + "  Es sind bereits alle Plugins registriert"), 3);
}

TEST(PluginServiceFactory, SearchChecksOnlyDescriptionsOfTheRequestedType) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkMulti", "plugins2/checkMulti.dll");
    useHomeDir(tree.root());
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");

    // Trace has to be on from here: each check then logs its lines, and a description whose
    // literal prefix does not fit is really asked instead of being rejected beforehand.
    // Registration is already done, so its lines stay out of the count.
    LogCapture log{NAVU_LOG_TRACE};
    std::unique_ptr<IProcessingInfoService> service(
        PluginServiceFactory::createService<IProcessingInfoService>("ProcessingInfo_1"));
    ASSERT_NE(service, nullptr);
    std::vector<std::string> values;
    EXPECT_TRUE(service->getProcessingValues("madeBy", values));
    // The checkMulti plugin has a processing-info description too, but its pattern does not fit
    // this key, so the service comes from commonData.
    EXPECT_EQ(values, (std::vector<std::string>{"commonData"}));

    // Two processing-info descriptions ("Multi_P.*" first), none of the four
    // select-list or unknown ones.
    int checks = 0;
    for (const navutest::LogLine& line : log.lines()) {
        if (line.level == NAVU_LOG_TRACE &&
            line.text.find("navu::plugin2::RegexPluginServiceDescription::checkCompetence") != std::string::npos) {
            ++checks;
        }
    }
    EXPECT_EQ(checks, 2 * 2);  // an entry and a leave line per check
}

TEST(PluginServiceFactory, SettingsChangeMakesTheFactoryForgetDestroyedPlugins) {
    PluginTree first;
    first.addPlugin("commonData", "plugins2/commonData.dll");
    PluginTree second;
    second.addPlugin("checkGood", "plugins2/checkGood.dll");
    useHomeDir(first.root());
    std::unique_ptr<IFehlertextService> service(
        PluginServiceFactory::createService<IFehlertextService>("Fehlertext_1"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getFehlertext(1), "Fehler aus commonData");
    // Gives up the last use before the settings change, so the plugin can be destroyed during that
    // change.
    service.reset();

    LogCapture log{NAVU_LOG_DEBUG};
    // A temporary settings object is enough, as the running factory learns of the change. The
    // plugins are destroyed within this call, because the log is read directly after it.
    navu::tools::NavuSettings().setBasisHomeDir(second.root());
    EXPECT_THAT(log.texts(),
                ::testing::IsSupersetOf({
                    "PluginZerstoert, loesche Service \"FEHLERTEXT_SERVICE\" aus Bibliothek: commonData.dll",
                    "PluginZerstoert, loesche Service \"PROCESSINGINFO_SERVICE\" aus Bibliothek: "
                    "commonData.dll",
                }));
    // The new home directory holds no commonData.dll, so this can only be null if the old entry is
    // gone. The next request then shows that plugins are found in the new directory.
    EXPECT_EQ(PluginServiceFactory::createService<IFehlertextService>("Fehlertext_1"), nullptr);
    std::unique_ptr<ISelectListService> selectList(PluginServiceFactory::createService<ISelectListService>("ESt_1"));
    EXPECT_EQ(entriesOf(selectList.get()), (std::vector<std::string>{"checkGood", "list"}));
}

// Each of the 1,000 patterns "(\w+_?)*2025_<i>" backtracks without end for
// a key that goes on past its fields; they sort before "ESt_.*".
TEST(PluginServiceFactory, CostlyPatternsAreAbandonedInOneRequestAndNotCheckedInLaterOnes) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkCostlyPatterns", "plugins2/checkCostly.dll");
    tree.addPlugin("checkGood", "plugins2/checkGood.dll");
    useHomeDir(tree.root());
    ASSERT_TRUE(PluginServiceFactory::getInstance()->getPluginManager().registerPlugins(""));
    LogCapture log{NAVU_LOG_ERROR};
    // The key has no "2025", so none of the costly patterns can match. The nested repetition can
    // split a run of n word characters in 2^(n-1) ways, 8 for four characters, and a failing match
    // would try them all.
    const std::string key = "ESt_aaaaaaaaaaaaaa";

    std::unique_ptr<ISelectListService> first(PluginServiceFactory::createService<ISelectListService>(key));
    EXPECT_EQ(entriesOf(first.get()), (std::vector<std::string>{"checkGood", "list"}));
    const std::vector<std::string> abandoned = log.textsAt(NAVU_LOG_ERROR);
    // One error for each pattern: "(" sorts before "E", so all 1,000 are tried and given up before
    // "ESt_.*" is reached.
    ASSERT_EQ(abandoned.size(), 1000u);
    EXPECT_THAT(abandoned,
                ::testing::Contains(
                    "Die Kompetenzpruefung mit dem Muster \"(\\w+_?)*2025_7\" des Plugins \"checkCostly.dll\" "
                    "ueberschreitet ihre Grenzen und wird abgebrochen; der Service wird nicht mehr geprueft."));

    // Empties the capture, so that the final check covers only the later requests.
    log.clear();
    for (int request = 0; request < 3; ++request) {
        std::unique_ptr<ISelectListService> later(PluginServiceFactory::createService<ISelectListService>(key));
        EXPECT_EQ(entriesOf(later.get()), (std::vector<std::string>{"checkGood", "list"}));
    }
    // A key an abandoned pattern matches finds no service any more.
    std::unique_ptr<ISelectListService> matched(PluginServiceFactory::createService<ISelectListService>("a_2025_7"));
    EXPECT_EQ(matched, nullptr);
    EXPECT_TRUE(log.lines().empty()) << "an abandoned pattern was checked again";
}

}  // namespace
