// Every operation of the library called back from every place where plugin
// or observer code runs while the library is at work: one plugin whose call
// site and call the case selects, and an observer of the test. Each case
// drives the plugin through registration, a load for use, a service that
// outlives a reset and is deleted after it, and an unload; the library must
// come out of it working, without registering an entry under registration
// again (memory checkers watch the rest).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/PluginV2.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/plugins/callbacks/ReentrantCalls.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"
#include "toolkit/SharedLib.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::PluginV2;
using navu::plugin2::iface::ISelectListService;

namespace {

const char* const kSites[] = {
    "staticConstructor", "staticDestructor", "getTypes",          "initialize",           "onLoad",
    "onUnload",          "factoryFunction",  "serviceDestructor", "observerInstantiated", "observerDestroyed"};
const char* const kCalls[] = {
    "reset",       "homeDirChange",         "registerPlugins", "getInfos",      "getNumberOfPlugins",
    "getVersions", "unloadPluginLibraries", "createServed",    "createUnserved"};

// Calls back when the manager tells it about the re-entrant plugin.
class CallingObserver : public navu::plugin2::IPlugin2Observer {
public:
    void pluginInstantiated(PluginV2* plugin) override {
        if (plugin->getName() == "checkReentrant.dll") {
            reentry::atSite("observerInstantiated");
        }
    }
    void pluginDestroyed(PluginV2* plugin, bool) override {
        if (plugin->getName() == "checkReentrant.dll") {
            reentry::atSite("observerDestroyed");
        }
    }
};

std::vector<std::string> entriesOf(const ISelectListService* service) {
    return service != nullptr ? service->getEntries("Land") : std::vector<std::string>{};
}

class ReentrantCall : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(ReentrantCall, LeavesTheLibraryWorking) {
    navutest::PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkEst.dll");
    tree.addPlugin("checkReentrant", "plugins2/checkReentrant.dll");
    navutest::setEnvironment(reentry::kSiteVariable, std::get<0>(GetParam()));
    navutest::setEnvironment(reentry::kCallVariable, std::get<1>(GetParam()));
    navutest::useHomeDir(tree.root());

    CallingObserver observer;
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    manager.addObserver(&observer);

    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("Reentrant_1"));
    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"reentrant", "Land"}));
    manager.reset();
    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"reentrant", "Land"}));
    service.reset();
    manager.unloadPluginLibraries();

    std::unique_ptr<ISelectListService> again(PluginServiceFactory::createService<ISelectListService>("Reentrant_2"));
    std::unique_ptr<ISelectListService> other(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    EXPECT_EQ(entriesOf(again.get()), (std::vector<std::string>{"reentrant", "Land"}));
    EXPECT_EQ(entriesOf(other.get()), (std::vector<std::string>{"checkGood", "Land"}));
    again.reset();
    other.reset();
    EXPECT_TRUE(manager.unloadPluginLibraries());
    manager.removeObserver(&observer);

    EXPECT_EQ(reentry::variable(reentry::kDoneVariable), "1") << "the call site was never reached";
    EXPECT_EQ(reentry::variable(reentry::kNestedVariable), "") << "entered again while it ran";
}

std::string caseName(const ::testing::TestParamInfo<ReentrantCall::ParamType>& info) {
    return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(SitesAndCalls, ReentrantCall,
                         ::testing::Combine(::testing::ValuesIn(kSites), ::testing::ValuesIn(kCalls)), caseName);

std::string refusalOf(const std::string& operation) {
    return operation + "  Aufruf abgelehnt: Er kam aus Plugincode, den die Bibliothek gerade ausfuehrt oder laedt.";
}

// The call sites above are reached first during the registration; these
// cases select theirs only once the host has reached the state they need.
class ReentrantCallLater : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        tree.addPlugin("checkGood", "plugins2/checkEst.dll");
        reentrant = tree.addPlugin("checkReentrant", "plugins2/checkReentrant.dll");
        navutest::unsetEnvironment(reentry::kSiteVariable);
        navutest::useHomeDir(tree.root());
    }

    void callAt(const char* site, const char* call) {
        navutest::setEnvironment(reentry::kCallVariable, call);
        navutest::setEnvironment(reentry::kSiteVariable, site);
    }

    navutest::PluginTree tree;
    std::string reentrant;
};

// Unloading every library from a library's on-unload function would unmap
// the code the host's own unload returns into.
TEST_F(ReentrantCallLater, UnloadFromTheOnUnloadFunctionOfTheHostsUnloadAfterAUseIsRefused) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("Reentrant_1"));
    ASSERT_EQ(entriesOf(service.get()), (std::vector<std::string>{"reentrant", "Land"}));
    service.reset();
    ASSERT_TRUE(navutest::isMapped(reentrant));
    callAt("onUnload", "unloadPluginLibraries");
    navutest::LogCapture log{NAVU_LOG_ERROR};

    EXPECT_TRUE(manager.unloadPluginLibraries());

    EXPECT_EQ(reentry::variable(reentry::kDoneVariable), "1") << "the on-unload function was not called";
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{refusalOf("navu::plugin2::PluginManager::unloadPluginLibraries")}));
    EXPECT_FALSE(navutest::isMapped(reentrant));
    std::unique_ptr<ISelectListService> again(PluginServiceFactory::createService<ISelectListService>("Reentrant_2"));
    EXPECT_EQ(entriesOf(again.get()), (std::vector<std::string>{"reentrant", "Land"}));
}

// A reset asked for by a factory function runs where the request ends,
// before createService returns, also when the request gave the lock up
// for good for that function.
TEST_F(ReentrantCallLater, ResetFromAFactoryFunctionRunsBeforeTheRequestReturns) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_EQ(manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS), 3u);
    ASSERT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 3u);
    callAt("factoryFunction", "reset");

    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("Reentrant_1"));

    EXPECT_EQ(reentry::variable(reentry::kDoneVariable), "1") << "the factory function did not call";
    // What a reset leaves registered: the common data.
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);
    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"reentrant", "Land"}));
}

// A library loaded by the host itself, outside any operation of the
// library's: its static constructor runs inside the loader, where destroying
// records would unload libraries under the loader's own lock.
TEST_F(ReentrantCallLater, ResetFromAStaticConstructorOfALibraryTheHostLoadsIsRefused) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    ASSERT_EQ(manager.getNumberOfPlugins(PluginManager::ALL_PLUGINS), 3u);
    const std::string loose = tree.addPlugin("checkReentrant", "elsewhere/checkReentrant.dll");
    callAt("staticConstructor", "reset");
    navutest::LogCapture log{NAVU_LOG_ERROR};

    navu::tools::SharedLib library(loose, false);
    ASSERT_TRUE(library.load());

    EXPECT_EQ(reentry::variable(reentry::kDoneVariable), "1") << "the static constructor did not call";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{refusalOf("navu::plugin2::PluginManager::reset")}));
    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 3u);
    EXPECT_TRUE(library.unload());
    std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    EXPECT_EQ(entriesOf(service.get()), (std::vector<std::string>{"checkGood", "Land"}));
}

}  // namespace
