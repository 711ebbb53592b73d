// The common-data plugin of the test trees: an error-text service and a
// processing-info service, and a select list of its own.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.2.0.0", "2023.2.0.0", "23.0.0.0");
    // The second argument is the name of a factory function exported below, given as text: the
    // compiler does not notice when one is renamed without the other. The pattern also matches the
    // bare key "Fehlertext", since ".*" may match nothing.
    plugin->addRegexPluginServiceDescription(FEHLERTEXT_SERVICE, "createFehlertext", "Fehlertext.*", "");
    plugin->addRegexPluginServiceDescription(PROCESSINGINFO_SERVICE, "createProcessingInfo", "ProcessingInfo.*", "");
    // Here the underscore is part of the pattern, so "Common_" matches but "Common" does not.
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Common_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createFehlertext(ILogger*, IService* regexService) {
    return new testplugin::FehlertextService(regexService, "commonData");
}

NAVU_PLUGIN_EXPORT IService* createProcessingInfo(ILogger*, IService* regexService) {
    return new testplugin::ProcessingInfoService(regexService, "commonData");
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "commonData");
}
