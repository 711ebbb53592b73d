// A plugin that imports a function from helper.dll, which lies in the
// plugin's own folder: the loader finds it there only when the plugin is
// loaded with its folder on the search path. Its select lists name the
// helper's answer.

#include <list>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

extern "C" __declspec(dllimport) const char* navu_test_helper_name();

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Helper_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, navu_test_helper_name());
}
