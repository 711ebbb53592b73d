// Plugin directories holding files that are no working plugins. The factory
// is one instance per process: CTest runs every case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/reliability/CraftedLibraries.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/SmallStackThread.h"
#include "tests/support/TestPlatform.h"
#include "toolkit/SharedLib.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::RecordingObserver;
using navutest::TestablePluginManager;
using navutest::useHomeDir;
using navutest::versionNames;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace fs = std::filesystem;

namespace {

const std::string kReading = "PluginManager  Lese Bibliothek: ";
const std::string kTruncated = ": Ladbares Segment reicht ueber das Dateiende hinaus, die Datei ist unvollstaendig";

std::string notLoaded(const std::string& path, const std::string& reason) {
    return "Die Bibliothek \"" + path + "\" konnte nicht geladen werden: " + path + reason;
}

// Why a file that is no library of this machine is refused: in the words
// of the dynamic linker (or of the toolkit's own check) given, or on Windows
// in the system's text for ERROR_BAD_EXE_FORMAT (193), the loader's answer
// to every such file.
#ifdef _WIN32
std::string refusal(const std::string& path, const std::string&) {
    return ": " + navutest::windowsErrorText(193, path);
}
#else
std::string refusal(const std::string&, const std::string& reason) {
    return reason;
}
#endif

// The files the manager opened, in the order it opened them.
std::vector<std::string> librariesRead(const LogCapture& log) {
    std::vector<std::string> paths;
    for (const std::string& text : log.textsAt(NAVU_LOG_INFO)) {
        if (text.compare(0, kReading.size(), kReading) == 0) {
            paths.push_back(text.substr(kReading.size()));
        }
    }
    return paths;
}

// Four good plugins (one inside a directory named like a plugin, one in a
// subdirectory) among every kind of file that is no working plugin.
class HostileTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        fs::create_directories(tree.path("plugins2"));
#ifndef _WIN32
        // Windows programs cannot count on making links (it takes a
        // privilege, and wine does not make them).
        fs::create_symlink(tree.path("plugins2/missing.dll"), tree.path("plugins2/checkDangling.dll"));
#endif
        tree.addPlugin("checkPatternB", "plugins2/checkDir.dll/checkInside.dll");
        tree.addFile("plugins2/checkEmpty.dll");
        tree.addFile("plugins2/checkForeign.dll", navutest::pluginForAnotherArchitecture("checkGood"));
        tree.addPlugin("checkGood", "plugins2/checkGood.dll");
        tree.addPlugin("checkNoTypes", "plugins2/checkNoTypes.dll");
        tree.addPlugin("checkProtocolOne", "plugins2/checkProtocolOne.dll");
        tree.addFile("plugins2/checkText.dll",
                     "Dies ist keine Bibliothek, sondern ein Text, der nur so heisst wie ein Plugin.\n");
        tree.addPlugin("checkThrowsInInit", "plugins2/checkThrowsInInit.dll");
        // Headers intact, every segment cut off: the ELF loader itself would
        // die of SIGBUS on this file.
        tree.addFile("plugins2/checkTruncated.dll", navutest::truncatedPlugin("checkGood", 2000));
        tree.addPlugin("checkRightInterface", "plugins2/sub/checkRightInterface.dll");
        useHomeDir(tree.root());
    }

    std::string path(const std::string& name) const {
        return tree.path("plugins2/" + name);
    }

    // Registers every file of the tree; false, as some fail.
    static bool registerTree() {
        return PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    }

    PluginTree tree;
};

// Each case registers the whole tree: every bad file is logged and dropped,
// and every good plugin serves.
TEST_F(HostileTree, ReadsEveryLibraryFileButNoLinkOrDirectory) {
    LogCapture log{NAVU_LOG_INFO};
    EXPECT_FALSE(registerTree());

    // Neither the dangling link nor the directory is taken for a library.
    EXPECT_EQ(librariesRead(log),
              (std::vector<std::string>{path("commonData.dll"), path("checkEmpty.dll"), path("checkForeign.dll"),
                                        path("checkGood.dll"), path("checkNoTypes.dll"), path("checkProtocolOne.dll"),
                                        path("checkText.dll"), path("checkThrowsInInit.dll"),
                                        path("checkTruncated.dll"), path("checkDir.dll/checkInside.dll"),
                                        path("sub/checkRightInterface.dll")}));
    EXPECT_FALSE(log.contains("checkDangling"));
}

TEST_F(HostileTree, LogsEachBadFileWithWhatIsWrongWithIt) {
    LogCapture log{NAVU_LOG_INFO};
    EXPECT_FALSE(registerTree());

    std::vector<LogLine> failures;
    for (const LogLine& line : log.lines()) {
        if (line.level >= NAVU_LOG_WARNING) {
            failures.push_back(line);
        }
    }
    EXPECT_THAT(
        failures,
        ElementsAre(LogLine{3, notLoaded(path("checkEmpty.dll"), refusal(path("checkEmpty.dll"), ": file too short"))},
                    LogLine{3, notLoaded(path("checkForeign.dll"),
                                         refusal(path("checkForeign.dll"),
                                                 ": cannot open shared object file: No such file or directory"))},
                    LogLine{3, "Einsprungpunkt \"navu_plugin_get_types\" in Bibliothek \"" + path("checkNoTypes.dll") +
                                   "\" nicht gefunden."},
                    LogLine{3, "Die Bibliothek \"" + path("checkProtocolOne.dll") +
                                   "\" unterstuetzt die Pluginversion 2 nicht"},
                    LogLine{3,
                            notLoaded(path("checkText.dll"), refusal(path("checkText.dll"), ": invalid ELF header"))},
                    LogLine{4, "navu::plugin2::PluginManager::registerPlugin  Plugin nicht registriert: "
                               "Initialisierung im Plugin gescheitert"},
                    LogLine{3, notLoaded(path("checkTruncated.dll"), refusal(path("checkTruncated.dll"), kTruncated))},
                    LogLine{3, "Fehler beim Registrieren der Plugins"}));
}

TEST_F(HostileTree, KeepsOnlyTheGoodPluginsAndTriesNoBadFileAgain) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    EXPECT_FALSE(registerTree());

    LogCapture log{NAVU_LOG_INFO};
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS), 4u);
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkGood.dll", "checkInside.dll",
                                        "checkRightInterface.dll"}));
    EXPECT_EQ(librariesRead(log), std::vector<std::string>{});
}

TEST_F(HostileTree, EveryGoodPluginServes) {
    EXPECT_FALSE(registerTree());

    std::unique_ptr<ISelectListService> fromGood(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    std::unique_ptr<ISelectListService> fromInside(PluginServiceFactory::createService<ISelectListService>("anlage"));
    std::unique_ptr<IFehlertextService> fromSub(PluginServiceFactory::createService<IFehlertextService>("Wrong_1"));
    std::unique_ptr<IFehlertextService> fromCommon(
        PluginServiceFactory::createService<IFehlertextService>("Fehlertext_1"));
    ASSERT_TRUE(fromGood && fromInside && fromSub && fromCommon);
    EXPECT_EQ(fromGood->getEntries("Land"), (std::vector<std::string>{"checkGood", "Land"}));
    EXPECT_EQ(fromInside->getEntries("Land"), (std::vector<std::string>{"checkPatternB", "Land"}));
    EXPECT_EQ(fromSub->getFehlertext(1), "Fehler aus checkRightInterface");
    EXPECT_EQ(fromCommon->getFehlertext(1), "Fehler aus commonData");
}

TEST(HostileFile, PluginWithoutReadPermissionIsLoggedAndDropped) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps access rights in access control lists, not in POSIX permissions";
#else
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the super-user";
    }
#endif
    PluginTree tree;
    const std::string locked = tree.addPlugin("checkGood", "plugins2/checkLocked.dll");
    fs::permissions(locked, fs::perms::none);
    tree.addPlugin("checkPatternB", "plugins2/checkOpen.dll");
    useHomeDir(tree.root());
    TestablePluginManager manager(nullptr);
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_FALSE(manager.registerPlugins(""));

    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{3, notLoaded(locked, ": cannot open shared object file: Permission denied")},
                            LogLine{3, "Fehler beim Registrieren der Plugins"}));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"checkOpen.dll"}));
}

// The loader maps a segment past the end of the file and faults when it
// touches it; a library cut anywhere inside its segments is refused before
// that. Cut behind them, it only lacks what the loader never reads.
struct Truncation {
    const char* name;
    std::size_t length;  // bytes kept; 0 with `belowLoadableEnd` counted from where the segments end
    std::size_t belowLoadableEnd;
    bool refused;
};

void PrintTo(const Truncation& truncation, std::ostream* stream) {
    *stream << truncation.name;
}

class TruncatedLibrary : public ::testing::TestWithParam<Truncation> {};

INSTANTIATE_TEST_SUITE_P(Lengths, TruncatedLibrary,
                         ::testing::Values(Truncation{"HeadersOnly", 1024, 0, true},
                                           Truncation{"InsideTheFirstSegment", 4096, 0, true},
                                           Truncation{"OneByteOfTheLastSegmentMissing", 0, 1, true},
                                           Truncation{"RightBehindTheSegments", 0, 0, false}),
                         [](const ::testing::TestParamInfo<Truncation>& info) { return std::string(info.param.name); });

// The check is the toolkit's own for ELF files; the Windows loader checks a
// DLL's sections itself, and its refusal is passed on as any other (the
// truncated file of HostileTree).
TEST_P(TruncatedLibrary, IsRefusedWithItsReasonWhenASegmentIsCut) {
#ifdef _WIN32
    GTEST_SKIP() << "the toolkit checks the segments of ELF files only";
#else
    const Truncation& truncation = GetParam();
    const std::size_t length =
        truncation.length != 0 ? truncation.length : navutest::loadableEnd("checkGood") - truncation.belowLoadableEnd;
    PluginTree tree;
    const std::string path = tree.addFile("checkCut.dll", navutest::truncatedPlugin("checkGood", length));
    navu::tools::SharedLib library(path, false);

    EXPECT_EQ(library.load(), !truncation.refused);
    EXPECT_EQ(library.isLoaded(), !truncation.refused);
    EXPECT_EQ(library.getLastError(), truncation.refused ? path + kTruncated : std::string());
#endif
}

// `throw 42`, or an exception of a class of the plugin's own.
class NonStandardException : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Plugins, NonStandardException, ::testing::Values("checkThrowsNonStd", "checkThrowsOwnNonStd"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_P(NonStandardException, PassesOutOfTheRunAndLeavesNothingBehind) {
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkA.dll");
    const std::string thrower = tree.addPlugin(GetParam(), "plugins2/checkB.dll");
    tree.addPlugin("checkPatternB", "plugins2/checkC.dll");
    useHomeDir(tree.root());
    RecordingObserver observer;
    TestablePluginManager manager(&observer);

    EXPECT_ANY_THROW(manager.registerPlugins(""));

    // The exception may need the plugin's code until the caller is done with
    // it, so the library goes with the next call into the manager.
    EXPECT_TRUE(navutest::isMapped(thrower));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated commonData.dll", "instantiated checkA.dll"}));

    // The next run goes on behind the throwing file and does not try it again.
    LogCapture log{NAVU_LOG_INFO};
    EXPECT_TRUE(manager.registerPlugins(""));
    EXPECT_FALSE(navutest::isMapped(thrower));
    EXPECT_EQ(librariesRead(log), (std::vector<std::string>{tree.path("plugins2/checkC.dll")}));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"instantiated commonData.dll", "instantiated checkA.dll",
                                                         "instantiated checkC.dll"}));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkA.dll", "checkC.dll"}));

    // Once the registry is searched anew, the file is tried again.
    EXPECT_TRUE(manager.destroyPlugins());
    EXPECT_ANY_THROW(manager.registerPlugins(""));
    EXPECT_TRUE(manager.destroyPlugins());
    EXPECT_FALSE(navutest::isMapped(thrower));
}

// Counts the directories the walk hands it, each searched by the base.
class CountingManager : public TestablePluginManager {
public:
    CountingManager() : TestablePluginManager(nullptr) {}
    int directories = 0;

protected:
    void searchPluginsRecursively(const std::string& dir) override {
        ++directories;
        PluginManager::searchPluginsRecursively(dir);
    }
};

// 2,000 nested directories with a plugin at the top and one at the bottom,
// walked on a thread whose stack a walk that recursed per level would overrun,
// by a manager whose override the walk calls for every one of them.
// One-letter names keep the deepest path below the POSIX limit on a path.
TEST(DeepTree, IsWalkedOnASmallStackInFullAndInOrder) {
#ifdef _WIN32
    GTEST_SKIP() << "wine maps every Windows path onto its Unix path component by component: a tree of "
                    "2,000 levels takes longer than the test's time limit to make and to walk";
#endif
    constexpr int kLevels = 2000;
    PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    std::string deepest = "plugins2";
    for (int level = 0; level < kLevels; ++level) {
        deepest += "/d";
        // One level at a time: creating them all at once recurses per level.
        fs::create_directory(tree.path(deepest));
    }
    tree.addPlugin("checkGood", "plugins2/checkTop.dll");
    const std::string deepPlugin = tree.addPlugin("checkPatternB", deepest + "/checkDeep.dll");
    useHomeDir(tree.root());
    LogCapture log{NAVU_LOG_INFO};
    std::vector<std::string> registered;

    int directories = 0;

    navutest::runOnThreadWithStack(std::size_t{256} * 1024, [&registered, &directories, &log] {
        CountingManager manager;
        // The constructor's walk runs before the override exists.
        manager.destroyPlugins();
        log.clear();
        manager.registerPlugins("");
        registered = versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS));
        directories = manager.directories;
    });

    EXPECT_EQ(registered, (std::vector<std::string>{"commonData.dll", "checkTop.dll", "checkDeep.dll"}));
    EXPECT_EQ(directories, kLevels + 1);
    const std::string searching =
        "navu::plugin2::PluginManager::searchPluginsRecursively  Suche nach Plugins im Verzeichnis: ";
    const std::string found = "navu::plugin2::PluginManager::searchPluginsRecursively  3 Plugins gefunden";
    std::vector<std::string> walk;
    for (const std::string& text : log.textsAt(NAVU_LOG_INFO)) {
        if (text.compare(0, searching.size(), searching) == 0 || text == found) {
            walk.push_back(text);
        }
    }
    // Every level entered from the top down, then every level left from the bottom up.
    ASSERT_EQ(walk.size(), 2u * (kLevels + 1));
    EXPECT_EQ(walk[0], searching + tree.path("plugins2"));
    EXPECT_EQ(walk[kLevels], searching + navutest::nativePath(tree.path(deepest)));
    EXPECT_EQ(walk[kLevels + 1], found);
    EXPECT_EQ(walk.back(), found);
    EXPECT_TRUE(log.contains(deepPlugin));
}

}  // namespace
