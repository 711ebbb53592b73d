// The common-data plugin "commonData.dll": error texts for every key and the
// processing properties of the income and value-added tax returns. The host
// registers it at start-up and keeps its library loaded.

#include "plugin2/sdk/PluginSdk.h"
#include "plugins/commonData/FehlertextService.h"
#include "plugins/commonData/ProcessingInfoService.h"

using namespace navu::plugin2::iface;
using navu::plugin2::sdk::systemCheckInfo;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.2.0.0", "2025.3.1.0", "23.0.0.0");
    plugin->setOnLoadFuncName("commonDataOnLoad");
    plugin->setOnUnloadFuncName("commonDataOnUnload");
    plugin->addRegexPluginServiceDescription(FEHLERTEXT_SERVICE, "createFehlertextService", ".*",
                                             systemCheckInfo({{"Quelle", {"commonData"}}, {"Sprache", {"de"}}}));
    plugin->addRegexPluginServiceDescription(PROCESSINGINFO_SERVICE, "createProcessingInfoService",
                                             "(ESt|USt)_20(24|25)_.*",
                                             systemCheckInfo(
                                                 {{"Verfahren", {"ElsterErklaerung"}}, {"Jahre", {"2024", "2025"}}}));
    return true;
}

// Called after the library was loaded for a first use, and before it is
// unloaded: the place to open and close what the services share. The
// services here need nothing of the kind.
NAVU_PLUGIN_EXPORT void commonDataOnLoad() {}
NAVU_PLUGIN_EXPORT void commonDataOnUnload() {}

NAVU_PLUGIN_EXPORT IService* createFehlertextService(ILogger*, IService* regexService) {
    return new navu::examples::commondata::FehlertextService(regexService);
}

NAVU_PLUGIN_EXPORT IService* createProcessingInfoService(ILogger*, IService* regexService) {
    return new navu::examples::commondata::ProcessingInfoService(regexService);
}
