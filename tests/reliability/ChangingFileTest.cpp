// Plugin files that change under the library after the walk or after their
// registration. The factory is one instance per process: CTest runs every
// case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <memory>
#include <string>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::useHomeDir;
using navutest::versionNames;
using ::testing::Contains;
using namespace navu::plugin2::iface;

namespace fs = std::filesystem;

namespace {

// checkReplaced.dll serves "ESt_2025" first; checkFallback.dll would serve
// it next.
class ChangingPluginFile : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        replaced = tree.addPlugin("checkGood", "plugins2/checkReplaced.dll");
        tree.addPlugin("checkGoodFallback", "plugins2/checkFallback.dll");
        useHomeDir(tree.root());
    }

    static std::string servingPlugin() {
        std::unique_ptr<ISelectListService> service(
            PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
        return service ? service->getEntries("Land").front() : std::string("none");
    }

    // As a deployment should do it: the new file is written beside the old
    // one and renamed over it.
    void renameOverReplaced(const std::string& fileStem) {
        const std::string written = tree.addPlugin(fileStem, "plugins2/checkReplaced.dll.new");
        fs::rename(written, replaced);
    }

    static LogLine changedMessage(const std::string& path) {
        return LogLine{4, "PluginV2  Die Bibliothek " + path +
                              " wurde seit ihrer Registrierung ersetzt oder veraendert und wird erst nach einer neuen "
                              "Registrierung wieder geladen"};
    }

    PluginTree tree;
    std::string replaced;
};

struct Replacement {
    const char* name;
    bool usedAndUnloadedBefore;
};

void PrintTo(const Replacement& replacement, std::ostream* stream) {
    *stream << replacement.name;
}

class RefusedBuildRenamedOver : public ChangingPluginFile, public ::testing::WithParamInterface<Replacement> {};

INSTANTIATE_TEST_SUITE_P(Moments, RefusedBuildRenamedOver,
                         ::testing::Values(Replacement{"BeforeTheFirstUse", false},
                                           Replacement{"AfterAUseAndAnUnload", true}),
                         [](const ::testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

// A build with product version 1.0.0.0 is one the registration refuses; put
// in the place of a registered plugin, it must not be loaded for a use.
TEST_P(RefusedBuildRenamedOver, IsNotLoadedAndTheNextCandidateServes) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_TRUE(manager.registerPlugins(""));
    if (GetParam().usedAndUnloadedBefore) {
        EXPECT_EQ(servingPlugin(), "checkGood");
        EXPECT_TRUE(manager.unloadPluginLibraries());
    }
    renameOverReplaced("checkVersionOne");
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    EXPECT_THAT(log.lines(), Contains(changedMessage(replaced)));
    EXPECT_FALSE(navutest::isMapped(replaced));
    // Asked again, the changed file is refused again.
    log.clear();
    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    EXPECT_THAT(log.lines(), Contains(changedMessage(replaced)));

    // A new registration checks the file anew, and its version check refuses it.
    log.clear();
    manager.reset();
    EXPECT_FALSE(manager.registerPlugins(""));
    EXPECT_TRUE(log.contains("Versionspruefung der Pluginbibliothek " + replaced + " fehlgeschlagen"));
    EXPECT_EQ(versionNames(manager.getVersions(PluginManager::ALL_PLUGINS)),
              (std::vector<std::string>{"commonData.dll", "checkFallback.dll"}));
    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
}

// A good build renamed over a registered one is a new file all the same: it
// serves once it is registered, not before.
TEST_F(ChangingPluginFile, NewBuildServesAfterTheNextRegistration) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_TRUE(manager.registerPlugins(""));
    renameOverReplaced("checkGoodSame");

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");
    manager.reset();
    EXPECT_EQ(servingPlugin(), "checkGoodSame");
}

#ifndef _WIN32

struct FifoMoment {
    const char* name;
    bool registeredBefore;
};

void PrintTo(const FifoMoment& moment, std::ostream* stream) {
    *stream << moment.name;
}

class FifoInPlaceOfPlugin : public ChangingPluginFile, public ::testing::WithParamInterface<FifoMoment> {};

INSTANTIATE_TEST_SUITE_P(Moments, FifoInPlaceOfPlugin,
                         ::testing::Values(FifoMoment{"AfterTheWalk", false}, FifoMoment{"AfterItsRegistration", true}),
                         [](const ::testing::TestParamInfo<FifoMoment>& info) { return std::string(info.param.name); });

// Nobody ever writes into the FIFO: opening it to read would wait for ever.
TEST_P(FifoInPlaceOfPlugin, IsRefusedWithoutBlockingAndTheNextCandidateServes) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    if (GetParam().registeredBefore) {
        ASSERT_TRUE(manager.registerPlugins(""));
    }
    fs::remove(replaced);
    ASSERT_EQ(::mkfifo(replaced.c_str(), 0600), 0);
    LogCapture log{NAVU_LOG_WARNING};

    EXPECT_EQ(servingPlugin(), "checkGoodFallback");

    EXPECT_THAT(log.lines(), Contains(GetParam().registeredBefore
                                          ? changedMessage(replaced)
                                          : LogLine{3, "Die Bibliothek \"" + replaced +
                                                           "\" konnte nicht geladen werden: " + replaced +
                                                           ": Keine regulaere Datei, sie wird nicht geladen"}));
}

#endif

}  // namespace
