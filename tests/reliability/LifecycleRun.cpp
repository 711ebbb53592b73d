// One whole life of the library in one process, for memory checkers: start-up
// and lazy registration through the first request, services of three plugins
// created, used and deleted, the inventory, unloading and reloading, a service
// that outlives a settings change of the home directory, a reset, and the
// teardown of the factory at process end. Exits with 1 when a step does not
// give the expected result.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuSettings.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using namespace navu::plugin2::iface;

namespace {

int failures = 0;

void expect(bool condition, const std::string& step) {
    if (!condition) {
        std::cerr << "lifecycle step failed: " << step << "\n";
        ++failures;
    }
}

std::vector<std::string> entriesOf(const ISelectListService* service) {
    return service != nullptr ? service->getEntries("Land") : std::vector<std::string>{};
}

void pointSettingsAt(const std::string& homeDir) {
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(true);
    settings.setBasisHomeDir(homeDir);
}

void runLifecycle(const navutest::PluginTree& first, const navutest::PluginTree& second) {
    pointSettingsAt(first.root());

    std::unique_ptr<ISelectListService> selectList(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"checkGood", "Land"},
           "select list from checkEst.dll");
    std::unique_ptr<IProcessingInfoService> processingInfo(
        PluginServiceFactory::createService<IProcessingInfoService>("Multi_P1"));
    std::vector<std::string> values;
    expect(processingInfo != nullptr && processingInfo->getProcessingValues("madeBy", values) &&
               values == std::vector<std::string>{"multi"},
           "processing info from checkMulti.dll");
    std::unique_ptr<IFehlertextService> errorTexts(
        PluginServiceFactory::createService<IFehlertextService>("Fehlertext_1"));
    expect(errorTexts != nullptr && errorTexts->getFehlertext(1) == "Fehler aus commonData",
           "error texts from commonData.dll");
    expect(PluginServiceFactory::createService<ISelectListService>("Niemand_1") == nullptr, "a key nobody serves");

    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    expect(manager.getNumberOfPlugins(PluginManager::PLUGINS_IN_USE) == 3, "three plugins in use");
    expect(!manager.getInfos(PluginManager::ALL_PLUGINS).empty(), "inventory of all plugins");
    expect(manager.getVersions(PluginManager::REGISTERED_PLUGINS).size() == 4, "four plugins registered");

    selectList.reset();
    processingInfo.reset();
    errorTexts.reset();
    expect(manager.getNumberOfPlugins(PluginManager::PLUGINS_IN_USE) == 0, "no plugin in use");
    expect(manager.unloadPluginLibraries(), "every library unloaded");

    // Loaded again on use; this one outlives its plugin record.
    selectList.reset(PluginServiceFactory::createService<ISelectListService>("Lifecycle_1"));
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"lifecycle", "Land"}, "reloaded checkLifecycle.dll");
    pointSettingsAt(second.root());
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"lifecycle", "Land"},
           "service used after the settings change");
    selectList.reset();

    selectList.reset(PluginServiceFactory::createService<ISelectListService>("anlage"));
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"checkPatternB", "Land"},
           "select list from the new home directory");
    manager.reset();
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"checkPatternB", "Land"},
           "service used after the reset");
    selectList.reset(PluginServiceFactory::createService<ISelectListService>("anlage"));
    expect(entriesOf(selectList.get()) == std::vector<std::string>{"checkPatternB", "Land"},
           "select list registered again after the reset");
    selectList.reset();
}

}  // namespace

int main() {
    try {
        navutest::PluginTree first;
        first.addPlugin("commonData", "plugins2/commonData.dll");
        first.addPlugin("checkGood", "plugins2/forms/checkEst.dll");
        first.addPlugin("checkMulti", "plugins2/checkMulti.dll");
        first.addPlugin("checkLifecycle", "plugins2/checkLifecycle.dll");
        navutest::PluginTree second;
        second.addPlugin("commonData", "plugins2/commonData.dll");
        second.addPlugin("checkPatternB", "plugins2/checkAnlage.dll");
        runLifecycle(first, second);
    } catch (const std::exception& error) {
        std::cerr << "lifecycle ended by an exception: " << error.what() << "\n";
        return 1;
    }
    // The factory, its manager and the records left go with the statics.
    return failures == 0 ? 0 : 1;
}
