// "checkESt_2025_Update.dll": an update of the 2025 income tax select lists.
// It announces the same service key as checkESt.dll ("ESt_2025_.*") with a
// higher product version, so the host uses this one for 2025 keys.

#include "plugin2/sdk/PluginSdk.h"
#include "plugins/ExampleSelectListService.h"

using namespace navu::plugin2::iface;
using navu::examples::ExampleSelectListService;
using navu::plugin2::sdk::systemCheckInfo;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.2.1.0", "2025.6.0.0", "23.2.0.0");
    plugin->addRegexPluginServiceDescription(
        NAVU_SELECTLIST_SERVICE, "createSelectList", "ESt_2025_.*",
        systemCheckInfo({{"Formular", {"ESt"}}, {"Jahr", {"2025"}}, {"Stand", {"2025-06-30"}}}));
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new ExampleSelectListService(
        regexService,
        {{"Religion", {"ev - evangelisch", "rk - roemisch-katholisch", "vd - keine Kirchensteuerpflicht"}},
         {"Familienstand", {"ledig", "verheiratet", "verwitwet", "geschieden", "dauernd getrennt lebend"}},
         {"Anlage",
          {"Anlage N", "Anlage KAP", "Anlage Kind", "Anlage V", "Anlage Energetische Massnahmen",
           "Anlage Mobilitaetspraemie"}}});
}
