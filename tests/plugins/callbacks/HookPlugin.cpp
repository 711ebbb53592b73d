// A plugin whose initialisation and factory functions call the test that
// loaded it (HostHook.h): "initialize" from navu_plugin2_initialize,
// "factory" from the factory of "Hook_.*", which the test may have wait for
// another thread, and "factoryAsksWorker" from the factory of "HookWorker_.*",
// which starts a thread that asks the library for "ESt_2025" and joins it.
// The worker's answer shows in the service's entries.

#include <list>
#include <memory>
#include <string>
#include <thread>

#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"
#include "tests/plugins/callbacks/HostHook.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createHooked", "Hook_.*", "");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createAskingWorker", "HookWorker_.*", "");
    hosthook::call("initialize");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createHooked(ILogger*, IService* regexService) {
    hosthook::call("factory");
    return new testplugin::SelectListService(regexService, "hook");
}

NAVU_PLUGIN_EXPORT IService* createAskingWorker(ILogger*, IService* regexService) {
    std::string answer = "worker got nothing";
    std::thread worker([&answer] {
        using navu::plugin2::PluginServiceFactory;
        std::unique_ptr<ISelectListService> service(
            PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
        if (service != nullptr) {
            answer = "worker got " + service->getEntries("Land").front();
        }
    });
    worker.join();
    return new testplugin::SelectListService(regexService, answer);
}
