// Several services of several types, with system check information written
// as data strings (keys out of order, one empty key, nested values).

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.1.0.0", "2023.1.0.7", "23.0.0.0");
    // Z -> [z1], K -> [V1, V2] (nested list), "" -> [x]
    plugin->addRegexPluginServiceDescription(
        NAVU_SELECTLIST_SERVICE, "createSelectList", "Multi_A.*",
        "\x1c\x1dZ\x1dz1\x1d\x1c\x1dK\x1d\x1eV1\x1eV2\x1e\x1d\x1c\x1d\x1dx\x1d\x1c");
    plugin->addRegexPluginServiceDescription(PROCESSINGINFO_SERVICE, "createProcessingInfo", "Multi_P.*", "");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Multi_B.*", "");
    plugin->addRegexPluginServiceDescription(static_cast<PluginServiceType>(6), "createNothing", "Multi_U.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "multi");
}

NAVU_PLUGIN_EXPORT IService* createProcessingInfo(ILogger*, IService* regexService) {
    return new testplugin::ProcessingInfoService(regexService, "multi");
}
