// Plugins that misbehave while services are made, and the use counts after.
// The factory is one instance per process: CTest runs every case in a
// process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "toolkit/SharedLib.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::PluginTree;
using navutest::useHomeDir;
using navutest::versionNames;
using namespace navu::plugin2::iface;

namespace {

const std::string kCountMark = ", useCount = ";

// The level-1 use-count messages, in order.
std::vector<std::string> useCountMessages(const LogCapture& log) {
    std::vector<std::string> messages;
    for (const std::string& text : log.textsAt(NAVU_LOG_DEBUG)) {
        if (text.find(kCountMark) != std::string::npos) {
            messages.push_back(text);
        }
    }
    return messages;
}

std::vector<std::string> countsOf(const std::string& library, std::initializer_list<int> counts) {
    std::vector<std::string> messages;
    for (int count : counts) {
        messages.push_back("Bibliothek: " + library + kCountMark + std::to_string(count) + ".");
    }
    return messages;
}

std::vector<std::string> pluginsInUse() {
    return versionNames(
        PluginServiceFactory::getInstance()->getPluginManager().getVersions(PluginManager::PLUGINS_IN_USE));
}

ISelectListService* createSelectList(const std::string& key) {
    return PluginServiceFactory::createService<ISelectListService>(key);
}

struct FactoryMisbehaviour {
    const char* key;
    const char* thrown;          // what() of the exception createService passes on, or null
    const char* levelFourError;  // the level-4 message of one attempt, or null
    // How often the factory function is called: a null result lets the
    // request go on through all its registration passes, searching after each.
    int attempts;
};

void PrintTo(const FactoryMisbehaviour& misbehaviour, std::ostream* stream) {
    *stream << misbehaviour.key;
}

class MisbehavingFactoryFunction : public ::testing::TestWithParam<FactoryMisbehaviour> {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        library = tree.addPlugin("checkMisbehaving", "plugins2/checkMisbehaving.dll");
        useHomeDir(tree.root());
        PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
        // A handle of the test's own keeps the plugin's counter readable.
        probe = std::make_unique<navu::tools::SharedLib>(library, true);
        liveServiceCount = navu::plugin2::detail::functionSymbol<int (*)()>(*probe, "testLiveServiceCount");
        ASSERT_NE(liveServiceCount, nullptr);
    }

    PluginTree tree;
    std::string library;
    std::unique_ptr<navu::tools::SharedLib> probe;
    int (*liveServiceCount)() = nullptr;
};

INSTANTIATE_TEST_SUITE_P(
    Cases, MisbehavingFactoryFunction,
    ::testing::Values(FactoryMisbehaviour{"Throws_1", "Servicefabrik gescheitert", nullptr, 1},
                      FactoryMisbehaviour{"Null_1", nullptr,
                                          "Konnte konkreten Service ueber die Funktion \"createNull\" im Plugin "
                                          "\"checkMisbehaving.dll\" nicht instanziieren.",
                                          4},
                      FactoryMisbehaviour{"Wrong_1", nullptr, nullptr, 1}),
    [](const ::testing::TestParamInfo<FactoryMisbehaviour>& info) {
        const std::string key = info.param.key;
        return key.substr(0, key.find('_'));
    });

TEST_P(MisbehavingFactoryFunction, LeavesTheUseCountWhereItWasAndTheNextRequestWorks) {
    const FactoryMisbehaviour& misbehaviour = GetParam();
    std::unique_ptr<ISelectListService> held(createSelectList("Good_1"));
    ASSERT_NE(held, nullptr);
    LogCapture log{NAVU_LOG_DEBUG};

    if (misbehaviour.thrown != nullptr) {
        try {
            createSelectList(misbehaviour.key);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), misbehaviour.thrown);
        }
    } else {
        EXPECT_EQ(createSelectList(misbehaviour.key), nullptr);
    }

    // Each attempt takes one use, the regex service's, which holds the
    // library while the factory function runs, and gives it back; the
    // wrong-interface object is deleted with it.
    std::vector<std::string> expectedCounts;
    std::vector<std::string> expectedErrors;
    for (int attempt = 0; attempt < misbehaviour.attempts; ++attempt) {
        const std::vector<std::string> counts = countsOf(library, {2, 1});
        expectedCounts.insert(expectedCounts.end(), counts.begin(), counts.end());
        if (misbehaviour.levelFourError != nullptr) {
            expectedErrors.push_back(misbehaviour.levelFourError);
        }
    }
    EXPECT_EQ(useCountMessages(log), expectedCounts);
    EXPECT_EQ(log.textsAt(NAVU_LOG_ERROR), expectedErrors);
    EXPECT_EQ(liveServiceCount(), 1);
    EXPECT_EQ(pluginsInUse(), std::vector<std::string>{"checkMisbehaving.dll"});

    log.clear();
    std::unique_ptr<ISelectListService> next(createSelectList("Good_2"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getEntries("Land"), (std::vector<std::string>{"misbehaving", "Land"}));
    EXPECT_EQ(useCountMessages(log), countsOf(library, {2}));
    held.reset();
    next.reset();
    EXPECT_EQ(liveServiceCount(), 0);
    EXPECT_EQ(pluginsInUse(), std::vector<std::string>{});
}

class FailingLifecycleFunction : public ::testing::Test {
protected:
    std::string usePlugin(const std::string& fileStem) {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        std::string path = tree.addPlugin(fileStem, "plugins2/" + fileStem + ".dll");
        useHomeDir(tree.root());
        return path;
    }

    PluginTree tree;
};

TEST_F(FailingLifecycleFunction, OnLoadThrowingTakesNoUseAndRunsAgainOnTheNextRequest) {
    const std::string library = usePlugin("checkOnLoadThrows");
    LogCapture log{NAVU_LOG_DEBUG};

    EXPECT_THROW(createSelectList("OnLoad_1"), std::runtime_error);
    EXPECT_EQ(useCountMessages(log), std::vector<std::string>{});
    EXPECT_EQ(pluginsInUse(), std::vector<std::string>{});

    log.clear();
    std::unique_ptr<ISelectListService> service(createSelectList("OnLoad_1"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getEntries("Land"), (std::vector<std::string>{"failingLifecycle", "Land"}));
    // The count starts from 0 again, so the first use loads and calls on-load anew.
    EXPECT_EQ(log.textsAt(NAVU_LOG_INFO), (std::vector<std::string>{"PluginV2  Lade Bibliothek: " + library}));
    EXPECT_EQ(useCountMessages(log), countsOf(library, {1}));
    EXPECT_EQ(pluginsInUse(), std::vector<std::string>{"checkOnLoadThrows.dll"});
    service.reset();
    EXPECT_EQ(pluginsInUse(), std::vector<std::string>{});
}

TEST_F(FailingLifecycleFunction, OnUnloadThrowingKeepsTheLibraryLoadedAndUsable) {
    const std::string library = usePlugin("checkOnUnloadThrows");
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    std::unique_ptr<ISelectListService> service(createSelectList("OnUnload_1"));
    ASSERT_NE(service, nullptr);
    service.reset();
    LogCapture log{NAVU_LOG_DEBUG};

    EXPECT_THROW(manager.unloadPluginLibraries(), std::runtime_error);
    EXPECT_EQ(useCountMessages(log), std::vector<std::string>{});
    EXPECT_TRUE(navutest::isMapped(library));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::LOADED_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkOnUnloadThrows.dll"}));

    log.clear();
    service.reset(createSelectList("OnUnload_1"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(useCountMessages(log), countsOf(library, {1}));
    service.reset();
    EXPECT_TRUE(manager.unloadPluginLibraries());
    EXPECT_FALSE(navutest::isMapped(library));
}

// The exception is of std::runtime_error, or of a type of the plugin's own
// whose code is gone once the failed plugin's library is unloaded.
class OnUnloadThrowingAfterRegistration : public FailingLifecycleFunction,
                                          public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Plugins, OnUnloadThrowingAfterRegistration,
                         ::testing::Values("checkEveryOnUnloadThrows", "checkEveryOnUnloadThrowsOwnType"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_P(OnUnloadThrowingAfterRegistration, UnregistersThePlugin) {
    const std::string library = usePlugin(GetParam());
    LogCapture log{NAVU_LOG_DEBUG};

    // Its services were recorded before the unload threw, and must be
    // forgotten with the record, or the search would read freed descriptions.
    EXPECT_EQ(createSelectList("EveryOnUnload_1"), nullptr);

    EXPECT_THAT(log.textsAt(NAVU_LOG_ERROR),
                ::testing::ElementsAre("navu::plugin2::PluginManager::registerPlugin  Plugin nicht registriert: "
                                       "OnUnload gescheitert"));
    EXPECT_THAT(log.textsAt(NAVU_LOG_DEBUG),
                ::testing::IsSupersetOf(
                    {"PluginZerstoert, loesche Service \"NAVU_SELECTLIST_SERVICE\" aus Bibliothek: " +
                     std::string(GetParam()) + ".dll"}));
    EXPECT_FALSE(navutest::isMapped(library));
    EXPECT_EQ(versionNames(
                  PluginServiceFactory::getInstance()->getPluginManager().getVersions(PluginManager::ALL_PLUGINS)),
              std::vector<std::string>{"commonData.dll"});
}

TEST_F(FailingLifecycleFunction, OnUnloadThrowingANonStandardExceptionRightAfterRegistration) {
    const std::string library = usePlugin("checkEveryOnUnloadThrowsOwnNonStd");
    LogCapture log{NAVU_LOG_DEBUG};

    // Not a std::exception, so it passes out of the request; it is of a class
    // of the plugin's own, so the library stays until the next call.
    EXPECT_ANY_THROW(createSelectList("EveryOnUnload_1"));
    EXPECT_TRUE(navutest::isMapped(library));
    EXPECT_THAT(log.textsAt(NAVU_LOG_DEBUG),
                ::testing::IsSupersetOf({"PluginZerstoert, loesche Service \"NAVU_SELECTLIST_SERVICE\" aus Bibliothek: "
                                         "checkEveryOnUnloadThrowsOwnNonStd.dll"}));

    EXPECT_EQ(createSelectList("EveryOnUnload_1"), nullptr);
    EXPECT_FALSE(navutest::isMapped(library));
    EXPECT_EQ(versionNames(
                  PluginServiceFactory::getInstance()->getPluginManager().getVersions(PluginManager::ALL_PLUGINS)),
              std::vector<std::string>{"commonData.dll"});
}

}  // namespace
