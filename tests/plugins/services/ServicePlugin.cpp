// A well-behaved plugin whose data comes from compile definitions: its
// versions, and one select-list service with its pattern and system check
// information, created by the function PLUGIN_FACTORY_NAME (which may name
// one the plugin does not export). Built under several names with different data.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

#ifndef PLUGIN_NAME
#error PLUGIN_NAME must be defined
#endif
#ifndef PLUGIN_PRODUCT_VERSION
#define PLUGIN_PRODUCT_VERSION "23.0.0.0"
#endif
#ifndef PLUGIN_FILE_VERSION
#define PLUGIN_FILE_VERSION "2023.1.1.0"
#endif
#ifndef PLUGIN_MIN_CORE_VERSION
#define PLUGIN_MIN_CORE_VERSION "23.0.0.0"
#endif
#ifndef PLUGIN_PATTERN
#define PLUGIN_PATTERN "ESt_.*"
#endif
#ifndef PLUGIN_SERVICE_TYPE
#define PLUGIN_SERVICE_TYPE NAVU_SELECTLIST_SERVICE
#endif
#ifndef PLUGIN_FACTORY_NAME
#define PLUGIN_FACTORY_NAME "createSelectList"
#endif
#ifndef PLUGIN_SYSTEM_CHECK_INFO
#define PLUGIN_SYSTEM_CHECK_INFO ""
#endif

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion(PLUGIN_PRODUCT_VERSION, PLUGIN_FILE_VERSION, PLUGIN_MIN_CORE_VERSION);
    plugin->addRegexPluginServiceDescription(PLUGIN_SERVICE_TYPE, PLUGIN_FACTORY_NAME, PLUGIN_PATTERN,
                                             PLUGIN_SYSTEM_CHECK_INFO);
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, PLUGIN_NAME);
}

NAVU_PLUGIN_EXPORT IService* createFehlertext(ILogger*, IService* regexService) {
    return new testplugin::FehlertextService(regexService, PLUGIN_NAME);
}
