// A plugin whose service factory functions misbehave, beside one that works:
// for "Throws_..." it throws, for "Null_..." it creates nothing, and for
// "Wrong_..." it hands back an error-text service where a select list is
// announced. testLiveServiceCount tells how many of its services exist, so a
// test sees whether the host deleted the one it could not use.

#include <list>
#include <stdexcept>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

namespace {

int liveServices = 0;

template <class Service>
class CountedService : public Service {
public:
    explicit CountedService(IService* regexService) : Service(regexService, "misbehaving") { ++liveServices; }
    ~CountedService() override { --liveServices; }
};

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createGood", "Good_.*", "");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createThrowing", "Throws_.*", "");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createNull", "Null_.*", "");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createWrongInterface", "Wrong_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createGood(ILogger*, IService* regexService) {
    return new CountedService<testplugin::SelectListService>(regexService);
}

// The host still owns `regexService` when the function throws.
NAVU_PLUGIN_EXPORT IService* createThrowing(ILogger*, IService*) {
    throw std::runtime_error("Servicefabrik gescheitert");
}

NAVU_PLUGIN_EXPORT IService* createNull(ILogger*, IService*) {
    return nullptr;
}

NAVU_PLUGIN_EXPORT IService* createWrongInterface(ILogger*, IService* regexService) {
    return new CountedService<testplugin::FehlertextService>(regexService);
}

NAVU_PLUGIN_EXPORT int testLiveServiceCount() {
    return liveServices;
}
