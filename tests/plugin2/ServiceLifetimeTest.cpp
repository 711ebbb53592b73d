// Services that outlive the plugin record they were made from. One factory per
// process: CTest runs every case in a process of its own.

#include <gtest/gtest.h>

#include <memory>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/PluginTree.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::PluginTree;
using navutest::useHomeDir;
using namespace navu::plugin2::iface;

namespace {

class ServiceOutlivingItsRecord : public ::testing::Test {
protected:
    void SetUp() override {
        pluginPath = first.addPlugin("checkGood", "plugins2/checkEst.dll");
        second.addPlugin("commonData", "plugins2/commonData.dll");
        useHomeDir(first.root());
        service.reset(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
        ASSERT_NE(service, nullptr);
    }

    // The record is gone from the registry at once, the service still works,
    // and deleting it is safe; its library stays mapped until then.
    void expectServiceSurvives(PluginManager& manager) {
        EXPECT_EQ(navutest::versionNames(manager.getVersions(PluginManager::REGISTERED_PLUGINS)),
                  (std::vector<std::string>{"commonData.dll"}));
        EXPECT_TRUE(navutest::isMapped(pluginPath));
        EXPECT_EQ(service->getEntries("Land"), (std::vector<std::string>{"checkGood", "Land"}));
        EXPECT_EQ(service->getSystemCheckInfo(), "\x1c\x1d"
                                                 "Form\x1d"
                                                 "ESt\x1d\x1c");
        service.reset();
        // The next call into the library unloads what no service needs any more.
        EXPECT_EQ(PluginServiceFactory::createService<ISelectListService>("ESt_2025"), nullptr);
        EXPECT_FALSE(navutest::isMapped(pluginPath));
    }

    PluginTree first;
    PluginTree second;
    std::string pluginPath;
    std::unique_ptr<ISelectListService> service;
};

TEST_F(ServiceOutlivingItsRecord, DeletedAfterReset) {
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    manager.setPluginSearchPath(second.path("plugins2"));
    manager.reset();
    expectServiceSurvives(manager);
}

TEST_F(ServiceOutlivingItsRecord, DeletedAfterASettingsChange) {
    navu::tools::NavuSettings().setBasisHomeDir(second.root());
    expectServiceSurvives(PluginServiceFactory::getInstance()->getPluginManager());
}

}  // namespace
