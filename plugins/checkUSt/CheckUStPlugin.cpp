// "checkUSt.dll": select lists of the value-added tax return (USt) for 2024
// and 2025. Self-contained apart from the example helpers, so it also serves
// as the plugin that is built out of tree against an installed SDK.

#include "plugin2/sdk/PluginSdk.h"
#include "plugins/ExampleSelectListService.h"

using namespace navu::plugin2::iface;
using navu::examples::ExampleSelectListService;
using navu::plugin2::sdk::systemCheckInfo;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("22.4.0.0", "2024.4.0.0", "22.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "USt_202[45]_.*",
                                             systemCheckInfo({{"Formular", {"USt"}}, {"Jahre", {"2024", "2025"}}}));
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new ExampleSelectListService(regexService, {{"Steuersatz", {"19", "7", "0"}},
                                                       {"Voranmeldungszeitraum",
                                                        {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                                         "11", "12", "41", "42", "43", "44"}}});
}
