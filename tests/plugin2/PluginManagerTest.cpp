/*
 * Runs a plugin manager against plugin trees built for each test and checks what it finds,
 * registers, loads, tells its observers and logs. The constructor already searches the tree and
 * registers with the filter "commonData", so the home directory is set first, and a log capture
 * that should see those messages has to start before the manager too. Later registerPlugins calls
 * add the files whose names match a filter, while destroyPlugins and reset take the registry down
 * so that the next registration searches again. Many log texts are compared literally and in
 * order, so a reworded message or a moved step shows up here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"
#include "toolkit/ChangeNotification.h"
#include "toolkit/Logger.h"
#include "toolkit/SharedLib.h"

using navu::plugin2::PluginManager;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::RecordingObserver;
using navutest::TestablePluginManager;
using navutest::useHomeDir;
using navutest::versionNames;
using ::testing::ElementsAre;

namespace {

const std::string kSearch = "navu::plugin2::PluginManager::searchPluginsRecursively";
const std::string kRegister = "navu::plugin2::PluginManager::registerPlugins";

// Holds only the tree and the observer. Each test builds its own manager, so it can decide whether
// log capture starts before the constructor runs, and that local manager is gone before the
// observer and the tree are.
class PluginManagerStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("checkGood", "plugins2/checkA.dll");
        tree.addPlugin("checkMulti", "plugins2/checkB.dll");
        tree.addPlugin("commonData", "plugins2/sub/commonData.dll");
        useHomeDir(tree.root());
    }
    PluginTree tree;
    RecordingObserver observer;
};

TEST_F(PluginManagerStartUp, RegistersOnlyTheCommonDataPluginWhichStaysFirstAndLoaded) {
    // Has to exist before the manager, since all the lines expected below are written by its
    // constructor.
    LogCapture log{NAVU_LOG_INFO};
    TestablePluginManager manager(&observer);
    const std::string root = tree.path("plugins2");

    // The number of plugins found is a running total, written as each directory's walk ends. The
    // search path holds two files and "sub" adds the third before either walk finishes, so both
    // lines say 3.
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{2, "PluginManager  Starte PluginManager"},
                            LogLine{2, "navu::plugin2::PluginManager::setPluginSearchPath Pluginsuchpfad: \"" + root +
                                           "\""},
                            LogLine{2, kSearch + "  Suche nach Plugins im Verzeichnis: " + root},
                            LogLine{2, kSearch + "  Suche nach Plugins im Verzeichnis: " + tree.path("plugins2/sub")},
                            LogLine{2, kSearch + "  3 Plugins gefunden"}, LogLine{2, kSearch + "  3 Plugins gefunden"},
                            LogLine{2, kRegister + "  Registriere Plugins... (commonData)"},
                            LogLine{2, "PluginManager  Lese Bibliothek: " + tree.path("plugins2/sub/commonData.dll")},
                            LogLine{2, "Plugin registriert: Type=2, Version=23.2.0.0, Fileversion=2023.2.0.0"},
                            LogLine{2, kRegister + "  1 Plugins sind registriert"},
                            LogLine{2, "PluginManager  erfolgreich gestartet"}));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated commonData.dll"}));
    EXPECT_EQ(manager.getPluginSearchPath(), root);
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::LOADED_PLUGINS), 1u);
    EXPECT_TRUE(navutest::isMapped(tree.path("plugins2/sub/commonData.dll")));

    // This query registers checkA.dll and checkB.dll as well. commonData.dll keeps the first place
    // although it lies in a subdirectory and its name sorts behind theirs.
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkA.dll", "checkB.dll"}));
    // Registering an ordinary plugin reads its library but does not keep it: the number of loaded
    // libraries stays at 1 and checkA.dll is no longer mapped.
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::LOADED_PLUGINS), 1u);
    EXPECT_FALSE(navutest::isMapped(tree.path("plugins2/checkA.dll")));
}

TEST_F(PluginManagerStartUp, DestroyPluginsTellsObserversLastEntryFirst) {
    TestablePluginManager manager(&observer);
    manager.registerPlugins("");
    // Removes the three "instantiated" events, so that the comparison below sees the destruction
    // alone.
    observer.events.clear();
    EXPECT_TRUE(manager.destroyPlugins());
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"destroyed checkB.dll", "destroyed checkA.dll", "destroyed commonData.dll"}));
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 0u);
    // Destroying an already empty registry counts as success too.
    EXPECT_TRUE(manager.destroyPlugins());
}

TEST_F(PluginManagerStartUp, ObserversAreToldInOrderOnceForEveryAddition) {
    RecordingObserver second;
    // The constructor registers commonData.dll before any observer is added, so neither recorder
    // has an event for it.
    TestablePluginManager manager(nullptr);
    // A null observer is accepted and must not upset the notifications that follow.
    manager.addObserver(nullptr);
    manager.addObserver(&observer);
    manager.addObserver(&second);
    manager.addObserver(&observer);
    // The list goes from observer, second, observer to second, observer. One event each is the
    // proof: had both entries been removed, observer would have none, and had neither been
    // removed, it would have two.
    manager.removeObserver(&observer);  // removes the first occurrence only
    manager.registerPlugins("checkA");
    EXPECT_EQ(second.events, (std::vector<std::string>{"instantiated checkA.dll"}));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated checkA.dll"}));
}

TEST_F(PluginManagerStartUp, DestroyingTheManagerWithLoadedLibrariesSaysSoOnce) {
    auto manager = std::make_unique<TestablePluginManager>(&observer);
    manager->registerPlugins("");
    // Load the two ordinary plugins as well, so three libraries are loaded.
    for (navu::plugin2::PluginV2* plugin : observer.instantiated) {
        // The use loads the library, and giving it back does not unload it. That leaves three
        // loaded libraries with no use held on them.
        plugin->notifyUse();
        plugin->release();
    }
    ASSERT_EQ(manager->getNumberOfPlugins(PluginManager::LOADED_PLUGINS), 3u);
    LogCapture log{NAVU_LOG_DEBUG};
    // Destroys the manager while the capture is running. Three libraries are loaded, yet the
    // message has to come once, not once per library.
    manager = nullptr;
    EXPECT_EQ(log.textsAt(NAVU_LOG_DEBUG),
              (std::vector<std::string>{"Beim Entladen von NAvU sind noch Plugins registriert."}));
}

TEST(PluginManagerFileNames, RecognisesPluginsByNameInAnyCase) {
    PluginTree tree;
    // Three of these names are taken: CheckAbc.DLL, checkxyz.dll and checkabc_1.dll. The others
    // fail because they do not begin with "check" or do not end in ".dll", whatever the case of
    // the letters.
    for (const char* name : {"CheckAbc.DLL", "checkxyz.dll", "mycheck.dll", "check.txt", "check.dll.bak",
                             "commonData.dll.old", "checkabc_1.dll"}) {
        tree.addPlugin("checkGood", std::string("plugins2/") + name);
    }
    tree.addPlugin("commonData", "plugins2/z/COMMONDATA.DLL");
    useHomeDir(tree.root());
    RecordingObserver observer;
    TestablePluginManager manager(&observer);

    // The common-data file is recognised in any case and registered first, but
    // only the exact spelling stays loaded.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated COMMONDATA.DLL"}));
    // Being registered first and staying loaded are decided separately: COMMONDATA.DLL passes the
    // first comparison, which ignores case, and fails the second, which does not.
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::LOADED_PLUGINS), 0u);

    // The filter matches anywhere in the file name and ignores case, so "ABC" selects CheckAbc.DLL
    // and checkabc_1.dll and leaves checkxyz.dll for the ALL_PLUGINS query below.
    EXPECT_TRUE(manager.registerPlugins("ABC"));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS)),
              (std::vector<std::string>{"COMMONDATA.DLL", "CheckAbc.DLL", "checkabc_1.dll"}));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"COMMONDATA.DLL", "CheckAbc.DLL", "checkabc_1.dll", "checkxyz.dll"}));
}

TEST(PluginManagerRegistration, FailingLibrariesLeaveTheRegistryAndTheRunReportsIt) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    const std::string protocolOne = tree.addPlugin("checkProtocolOne", "plugins2/checkB.dll");
    tree.addPlugin("checkProtocolTwice", "plugins2/checkC.dll");
    const std::string tooOld = tree.addPlugin("checkTooOld", "plugins2/checkD.dll");
    const std::string noTypes = tree.addPlugin("checkNoTypes", "plugins2/checkE.dll");
    const std::string text = tree.addFile("plugins2/checkF.dll", "kein ELF");
    useHomeDir(tree.root());
    TestablePluginManager manager(nullptr);
    // Loads the same broken file directly to obtain the platform's own error text, which differs
    // between systems and so cannot be written into the expected line. This happens before the
    // capture starts, otherwise its warning would be among the captured lines.
    navu::tools::SharedLib textLibrary(text, false);
    textLibrary.load();

    LogCapture log{NAVU_LOG_WARNING};
    // One failing library makes the whole run return false, but the run goes on: checkC.dll is
    // registered although checkB.dll before it failed.
    EXPECT_FALSE(manager.registerPlugins(""));
    // The lines follow the file names from checkB.dll to checkF.dll. checkD.dll accounts for two
    // of them, one from the version check and one from the registration that gives up because of
    // it: 21, 9, 9, 9 is below 22, 0, 0, 0 since the first number decides. The last line sums up
    // the run.
    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{3, "Die Bibliothek \"" + protocolOne + "\" unterstuetzt die Pluginversion 2 nicht"},
                            LogLine{4,
                                    "navu::plugin2::PluginV2::checkVersion: Die Pluginbibliothek hat die Version 21, "
                                    "9, 9, 9, aber der NAvU-Kern setzt mindestens Version 22, 0, 0, 0 voraus"},
                            LogLine{4, "navu::plugin2::PluginManager::registerPlugin  Plugin nicht registriert: "
                                       "Versionspruefung der Pluginbibliothek " +
                                           tooOld + " fehlgeschlagen"},
                            LogLine{3, "Einsprungpunkt \"navu_plugin_get_types\" in Bibliothek \"" + noTypes +
                                           "\" nicht gefunden."},
                            LogLine{3, "Die Bibliothek \"" + text +
                                           "\" konnte nicht geladen werden: " + textLibrary.getLastError()},
                            LogLine{3, "Fehler beim Registrieren der Plugins"}));
    // Failed files are gone for good: even ALL_PLUGINS, which registers what is outstanding,
    // neither lists nor counts them.
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"checkA.dll", "checkC.dll"}));
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS), 2u);
}

TEST(PluginManagerRegistration, EmptySearchPathRegistersNothingAndMarksAllRegistered) {
    PluginTree tree;
    useHomeDir(tree.root());
    TestablePluginManager manager(nullptr);
    manager.setPluginSearchPath("");
    // An empty path is kept as it is and not turned into the current directory.
    EXPECT_EQ(manager.getPluginSearchPath(), "");
    // The constructor found nothing and so marked everything as registered. Clearing the registry
    // takes that mark away; without this step the first call below would already report that all
    // plugins are registered.
    manager.destroyPlugins();

    LogCapture log{NAVU_LOG_INFO};
    EXPECT_TRUE(manager.registerPlugins("x"));
    EXPECT_TRUE(manager.registerPlugins("y"));
    // The first call makes a real pass and ends with 0 plugins, after which nothing is
    // outstanding. The second one therefore stops at once, although its filter is a different one.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{kRegister + "  Registriere Plugins... (x)",
                                                     kRegister + "  0 Plugins sind registriert",
                                                     kRegister + "  Registriere Plugins... (y)",
                                                     kRegister + "  Es sind bereits alle Plugins registriert"}));
}

TEST(PluginManagerRegistration, FilterMatchingNothingLeavesTheRestForLater) {
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    useHomeDir(tree.root());
    TestablePluginManager manager(nullptr);
    LogCapture log{NAVU_LOG_INFO};
    // A filter without a match still returns true, and it must not mark the rest as done:
    // checkA.dll has to remain available to the next call.
    EXPECT_TRUE(manager.registerPlugins("nothing"));
    EXPECT_TRUE(manager.registerPlugins("checka"));
    EXPECT_TRUE(manager.registerPlugins("again"));
    // No search line appears among these texts, so the files found by the constructor are used
    // again. After "checka" nothing is outstanding, and "again" is answered without looking at its
    // filter.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{kRegister + "  Registriere Plugins... (nothing)",
                                        kRegister + "  0 Plugins sind registriert",
                                        kRegister + "  Registriere Plugins... (checka)",
                                        "PluginManager  Lese Bibliothek: " + tree.path("plugins2/checkA.dll"),
                                        "Plugin registriert: Type=2, Version=23.0.0.0, Fileversion=2023.1.1.0",
                                        kRegister + "  1 Plugins sind registriert",
                                        kRegister + "  Registriere Plugins... (again)",
                                        kRegister + "  Es sind bereits alle Plugins registriert"}));
}

// Every pass of a registration walks a missing plugin folder again; the
// toolkit's message about it comes once per registration.
TEST(PluginManagerSearch, UnreadablePluginFolderIsLoggedOncePerRegistration) {
    PluginTree tree;
    useHomeDir(tree.root());
    // Listens to the toolkit's logger only, and from before the constructor, because the first
    // walk over the missing folder already happens there.
    LogCapture log{NAVU_LOG_WARNING, "navu.tools"};
    // Reads the capture afresh on each call, so the later checks see messages added in the
    // meantime.
    const auto messages = [&log] { return log.textsAt(NAVU_LOG_WARNING); };
    TestablePluginManager manager(nullptr);
    EXPECT_TRUE(manager.registerPlugins("USt_2025_Voranmeldung"));
    EXPECT_TRUE(manager.registerPlugins("USt"));
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 0u);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_THAT(messages()[0], ::testing::StartsWith("DirReader  Verzeichnis kann nicht gelesen werden: " +
                                                     tree.path("plugins2") + ": "));

    // A reset begins a new registration, so the message may come once more: the total goes from 1
    // to 2.
    manager.reset();
    EXPECT_TRUE(manager.registerPlugins("USt"));
    EXPECT_EQ(messages().size(), 2u);

    // Adding the plugin also creates the folder that was missing. The search after the next reset
    // succeeds, and the total stays at 2.
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    manager.reset();
    EXPECT_TRUE(manager.registerPlugins("checka"));
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);
    EXPECT_EQ(messages().size(), 2u);
}

// One call routes the messages of both libraries, the toolkit's about the
// plugin folder among them, to one sink.
TEST(PluginManagerLog, EveryMessageOfBothLibrariesReachesTheSinkForAll) {
    PluginTree tree;
    useHomeDir(tree.root());
    // The "Registriere Plugins" line expected at the end is an INFO message, so the threshold has
    // to let that level through.
    navu::tools::Logger::getInstance("navu.plugin2")->setThreshold(NAVU_LOG_INFO);
    std::vector<std::string> received;
    navu::tools::Logger::setSinkForAll([&received](const std::string& name, navu_log_level_t, const std::string& text) {
        received.push_back(name + ": " + text);
    });
    ::testing::internal::CaptureStderr();
    {
        // The manager lives in a block of its own so that messages from its destructor also fall
        // within the time when the sink is set and stderr is captured.
        TestablePluginManager manager(nullptr);
        EXPECT_TRUE(manager.registerPlugins("USt"));
    }
    // The sink holds a reference to the local vector, so it has to be replaced before the test
    // returns; a later message would otherwise write to a destroyed object.
    navu::tools::Logger::setSinkForAll({});
    // Anything found here would be a message that went around the sink.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(received,
                ::testing::Contains(::testing::StartsWith(
                    "navu.tools: DirReader  Verzeichnis kann nicht gelesen werden: " + tree.path("plugins2"))));
    EXPECT_THAT(received, ::testing::Contains("navu.plugin2: " + kRegister + "  Registriere Plugins... (USt)"));
}

TEST(PluginManagerSearchPath, RelativePathIsStoredAbsolute) {
    PluginTree tree;
    // With false as second argument the search path is the home directory itself, without
    // "plugins2" appended.
    useHomeDir(tree.root(), false);
    TestablePluginManager manager(nullptr);
    EXPECT_EQ(manager.getPluginSearchPath(), tree.root());
    // The current directory belongs to the whole process, so it is put back right after the call.
    // Reading the path only after that also shows that it was resolved when it was set, not when
    // it is asked for.
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(tree.root());
    LogCapture log{NAVU_LOG_INFO};
    // The ".." is folded away as well: "sub/../plugins" becomes "plugins" below the tree, and
    // neither directory has to exist for that.
    manager.setPluginSearchPath("sub/../plugins");
    std::filesystem::current_path(before);
    EXPECT_EQ(manager.getPluginSearchPath(), tree.path("plugins"));
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"navu::plugin2::PluginManager::setPluginSearchPath Pluginsuchpfad: \"" +
                                        tree.path("plugins") + "\""}));
}

TEST(PluginManagerLifecycle, SettingsChangeRebuildsFromTheNewTreeAndResetKeepsTheCallersPath) {
    PluginTree first;
    first.addPlugin("commonData", "plugins2/commonData.dll");
    PluginTree second;
    second.addPlugin("commonData", "plugins2/commonData.dll");
    second.addPlugin("checkGood", "plugins2/checkcommondata_extra.dll");
    PluginTree callers;
    callers.addPlugin("checkGood", "checkOwn.dll");
    useHomeDir(first.root());
    RecordingObserver observer;
    TestablePluginManager manager(&observer);

    // The manager is never handed this object, yet changes made through it arrive there.
    navu::tools::NavuSettings settings;
    // None of these three notices rebuilds the registry; the event list still holds only the entry
    // from the construction.
    settings.notifyObservers(3, "basis.use_plugin_dir");
    settings.notifyObservers(1, "basis.home_dir");
    settings.notifyObservers(2, "basis.home_dir");
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated commonData.dll"}));

    // A real change of the home directory destroys the old records first and then registers from
    // the new tree, with the same filter as the constructor.
    settings.setBasisHomeDir(second.root());
    EXPECT_EQ(manager.getPluginSearchPath(), second.path("plugins2"));
    // The filter "commonData" also selects an ordinary plugin whose name contains it.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"instantiated commonData.dll", "destroyed commonData.dll",
                                        "instantiated commonData.dll", "instantiated checkcommondata_extra.dll"}));

    // A path set by the caller outlasts a reset, which would otherwise go back to the one from the
    // settings.
    manager.setPluginSearchPath(callers.root());
    manager.reset();
    EXPECT_EQ(manager.getPluginSearchPath(), callers.root());
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"checkOwn.dll"}));

    // This notice, with an empty name, does cause a rebuild, and it replaces the caller's path
    // with the one derived from the home directory, here still the second tree.
    settings.notifyObservers(1, "");
    EXPECT_EQ(manager.getPluginSearchPath(), second.path("plugins2"));
}

TEST(PluginManagerLifecycle, UnloadPluginLibrariesAsksEveryRecordEvenAfterARefusal) {
    PluginTree tree;
    const std::string first = tree.addPlugin("checkGood", "plugins2/checkA.dll");
    const std::string second = tree.addPlugin("checkLifecycle", "plugins2/checkB.dll");
    const std::string common = tree.addPlugin("commonData", "plugins2/commonData.dll");
    useHomeDir(tree.root());
    RecordingObserver observer;
    TestablePluginManager manager(&observer);
    manager.registerPlugins("");

    // Unloads commonData.dll too, although it normally stays loaded after its registration.
    EXPECT_TRUE(manager.unloadPluginLibraries());
    EXPECT_FALSE(navutest::isMapped(common));

    // A use held on the last plugin makes its unload refuse; the others are
    // still asked, and unloaded.
    ASSERT_EQ(observer.instantiated.size(), 3u);
    navu::plugin2::PluginV2* last = observer.instantiated.back();
    ASSERT_EQ(last->getName(), "checkB.dll");
    for (navu::plugin2::PluginV2* plugin : observer.instantiated) {
        // Loads each library again, as the call above left none of them mapped.
        plugin->notifyUse();
    }
    // Gives checkB.dll a second use. One release each then leaves the others at 1 - 1 = 0 uses and
    // checkB.dll at 2 - 1 = 1, which is what makes it refuse.
    last->notifyUse();
    for (navu::plugin2::PluginV2* plugin : observer.instantiated) {
        plugin->release();
    }
    observer.events.clear();
    EXPECT_FALSE(manager.unloadPluginLibraries());
    // The records are asked from last to first, so the refusal comes right at the start and the
    // two others show that it does not end the loop. The event is sent before the outcome is
    // known, hence also for the library that stays.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"unloading checkB.dll", "unloading checkA.dll", "unloading commonData.dll"}));
    EXPECT_FALSE(navutest::isMapped(first));
    EXPECT_TRUE(navutest::isMapped(second));
    EXPECT_FALSE(navutest::isMapped(common));
    last->release();
    EXPECT_TRUE(manager.unloadPluginLibraries());
    EXPECT_FALSE(navutest::isMapped(second));
}

// Windows programs cannot count on making links (it takes a privilege, and
// wine does not make them).
TEST(PluginManagerSearch, TreeThatReachesItselfThroughALinkIsSearchedOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic links on Windows";
#endif
    PluginTree tree;
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    tree.addPlugin("checkGood", "plugins2/sub/checkB.dll");
    // A relative link target counts from the directory that holds the link, so ".." in
    // plugins2/sub leads back to plugins2. If the walk followed it without noticing, it would find
    // both files again and again.
    std::filesystem::create_directory_symlink("..", tree.path("plugins2/sub/loop"));
    useHomeDir(tree.root());
    TestablePluginManager manager(nullptr);
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"checkA.dll", "checkB.dll"}));
}

// Asks its manager for a reset whenever it is told about a new ordinary plugin.
class ResettingObserver : public RecordingObserver {
public:
    void pluginInstantiated(navu::plugin2::PluginV2* plugin) override {
        RecordingObserver::pluginInstantiated(plugin);
        // The check for null covers the constructor, which notifies before the test can set the
        // pointer. commonData.dll is left out because each reset registers it again: asking for
        // another reset then would never come to an end.
        if (manager != nullptr && plugin->getName() != "commonData.dll") {
            // Called in the middle of a registration, so the manager puts the reset off until that
            // operation ends. The plugin just announced is then destroyed together with the rest.
            manager->reset();
        }
    }
    PluginManager* manager = nullptr;
};

// Each operation runs the reset its observer asked for at its end, however
// many operations ran deferred work before.
TEST(PluginManagerCallbacks, ResetAskedForInEachOfTwoSuccessiveOperationsRunsAfterEach) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    tree.addPlugin("checkGood", "plugins2/checkB.dll");
    useHomeDir(tree.root());
    ResettingObserver observer;
    TestablePluginManager manager(&observer);
    observer.manager = &manager;

    for (const char* plugin : {"checkA", "checkB"}) {
        observer.events.clear();
        // Returns true although the plugin it registered is already gone again when the call
        // returns.
        EXPECT_TRUE(manager.registerPlugins(plugin));
        const std::string name = std::string(plugin) + ".dll";
        // The second round has to show the same four events as the first. If the request were
        // honoured only once per manager, the list for checkB would end after "instantiated
        // checkB.dll".
        EXPECT_EQ(observer.events,
                  (std::vector<std::string>{"instantiated " + name, "destroyed " + name, "destroyed commonData.dll",
                                            "instantiated commonData.dll"}))
            << plugin;
        EXPECT_EQ(versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS)),
                  (std::vector<std::string>{"commonData.dll"}))
            << plugin;
    }
    // From here on the observer asks for no further reset.
    observer.manager = nullptr;
}

// Skips every directory whose name begins with "skip" and asks for the
// directory "extra" beside each "c"; notes each call and each return of the base.
class FolderFilteringManager : public TestablePluginManager {
public:
    // The base class is built before extra is set. Its constructor already searches, but virtual
    // calls made there do not reach this class, so the override cannot read extra too early.
    explicit FolderFilteringManager(std::string extra) : TestablePluginManager(nullptr), extra(std::move(extra)) {}

    std::vector<std::string> calls;

protected:
    void searchPluginsRecursively(const std::string& dir) override {
        // The path arrives as UTF-8. u8string() yields a std::string only up to C++17; from C++20
        // on it returns a different string type and this line would no longer compile.
        const std::string name = std::filesystem::u8path(dir).filename().u8string();
        calls.push_back(dir);
        // Names shorter than four characters are fine here: compare takes what there is, so "a"
        // simply differs from "skip". A skipped directory stays in calls but gets no "after"
        // entry.
        if (name.compare(0, 4, "skip") == 0) {
            return;
        }
        if (name == "c") {
            // The qualified call goes straight to the base, so extra itself is not noted in calls.
            // It runs before "c" is searched, which places the plugins of extra ahead of those in
            // "c".
            PluginManager::searchPluginsRecursively(extra);
        }
        PluginManager::searchPluginsRecursively(dir);
        calls.push_back("after " + name);
    }

private:
    const std::string extra;
};

TEST(PluginManagerSearch, OverrideSeesEverySubdirectoryInOrderAndDecidesWhatIsSearched) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkTop.dll");
    tree.addPlugin("checkGood", "plugins2/a/checkA.dll");
    tree.addPlugin("checkGood", "plugins2/a/skip-me/checkHidden.dll");
    tree.addPlugin("checkGood", "plugins2/a/z/checkZ.dll");
    tree.addPlugin("checkGood", "plugins2/c/checkC.dll");
    tree.addPlugin("checkGood", "plugins2/skip-b/checkB.dll");
    tree.addPlugin("checkGood", "extra/checkExtra.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_INFO};
    FolderFilteringManager manager(tree.path("extra"));
    // The constructor's search runs before the override exists.
    ASSERT_TRUE(manager.calls.empty());
    // Discards the constructor's result, so that registerPlugins has to search again and this time
    // goes through the override.
    manager.destroyPlugins();
    log.clear();

    EXPECT_TRUE(manager.registerPlugins(""));

    const std::string root = tree.path("plugins2");
    // Subdirectories found by the walk are spelled the platform's way, whereas the search path and
    // extra are reported just as they were passed in.
    const auto native = [&tree](const std::string& path) { return navutest::nativePath(tree.path(path)); };
    // The base called for a subdirectory returns before the walk enters it;
    // called for the search path, after the whole tree.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{
                                 root,
                                 native("plugins2/a"),
                                 "after a",
                                 native("plugins2/a/skip-me"),
                                 native("plugins2/a/z"),
                                 "after z",
                                 native("plugins2/c"),
                                 "after c",
                                 native("plugins2/skip-b"),
                                 "after plugins2",
                             }));
    // Keeps only the lines of the search and cuts off their common prefix; the registration writes
    // to the same log.
    std::vector<std::string> walk;
    for (const std::string& text : log.texts()) {
        if (text.compare(0, kSearch.size(), kSearch) == 0) {
            walk.push_back(text.substr(kSearch.size()));
        }
    }
    // The totals can be followed through the tree: two files in plugins2, checkA.dll makes 3 and
    // checkZ.dll 4, reported when "z" and then "a" end. checkExtra.dll makes 5 and checkC.dll 6,
    // reported for "c" and finally for plugins2. The "skip" directories have no line, since the
    // base was not called for them.
    EXPECT_EQ(walk, (std::vector<std::string>{
                        "  Suche nach Plugins im Verzeichnis: " + root,
                        "  Suche nach Plugins im Verzeichnis: " + native("plugins2/a"),
                        "  Suche nach Plugins im Verzeichnis: " + native("plugins2/a/z"),
                        "  4 Plugins gefunden",
                        "  4 Plugins gefunden",
                        "  Suche nach Plugins im Verzeichnis: " + tree.path("extra"),
                        "  5 Plugins gefunden",
                        "  Suche nach Plugins im Verzeichnis: " + native("plugins2/c"),
                        "  6 Plugins gefunden",
                        "  6 Plugins gefunden",
                    }));
    // After commonData.dll the order is that of the walk, a directory's own files before its
    // subdirectories, and not that of the names: checkTop.dll stands before checkA.dll.
    // checkHidden.dll and checkB.dll are missing because their directories were skipped.
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkTop.dll", "checkA.dll", "checkZ.dll", "checkExtra.dll",
                                        "checkC.dll"}));
}

}  // namespace
