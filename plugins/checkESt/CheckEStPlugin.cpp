// "checkESt.dll": select lists of the income tax return (ESt) for the years
// 2024 and 2025, one service per year.

#include "plugin2/sdk/PluginSdk.h"
#include "plugins/ExampleSelectListService.h"

using namespace navu::plugin2::iface;
using navu::examples::ExampleSelectListService;
using navu::plugin2::sdk::systemCheckInfo;

namespace {

// Returns a fresh table on each call, so a factory can add its year's lists without changing what
// the other year's service gets.
ExampleSelectListService::Lists commonLists() {
    return {{"Religion", {"ev - evangelisch", "rk - roemisch-katholisch", "vd - keine Kirchensteuerpflicht"}},
            {"Familienstand", {"ledig", "verheiratet", "verwitwet", "geschieden", "dauernd getrennt lebend"}}};
}

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.1.0.0", "2025.1.0.0", "23.0.0.0");
    // The factory is given as text, so "createSelectList2024" must stay equal to the name of the
    // exported function below. A key such as "ESt_2024_1" fits this pattern and not the 2025 one.
    // A "," in a value would make systemCheckInfo throw, so several years would need separate
    // values.
    plugin->addRegexPluginServiceDescription(
        NAVU_SELECTLIST_SERVICE, "createSelectList2024", "ESt_2024_.*",
        systemCheckInfo({{"Formular", {"ESt"}}, {"Jahr", {"2024"}}, {"Stand", {"2024-12-01"}}}));
    plugin->addRegexPluginServiceDescription(
        NAVU_SELECTLIST_SERVICE, "createSelectList2025", "ESt_2025_.*",
        systemCheckInfo({{"Formular", {"ESt"}}, {"Jahr", {"2025"}}, {"Stand", {"2025-01-15"}}}));
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList2024(ILogger*, IService* regexService) {
    ExampleSelectListService::Lists lists = commonLists();
    // The common table has no "Anlage" key, so the subscript inserts it as a third list.
    lists["Anlage"] = {"Anlage N", "Anlage KAP", "Anlage Kind", "Anlage V"};
    return new ExampleSelectListService(regexService, lists);
}

NAVU_PLUGIN_EXPORT IService* createSelectList2025(ILogger*, IService* regexService) {
    ExampleSelectListService::Lists lists = commonLists();
    lists["Anlage"] = {"Anlage N", "Anlage KAP", "Anlage Kind", "Anlage V", "Anlage Energetische Massnahmen"};
    // The table is copied into the constructor's parameter and moved on from there, so the service
    // keeps no reference to this local.
    return new ExampleSelectListService(regexService, lists);
}
