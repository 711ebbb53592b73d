// 1,000 competence patterns "(\w+_?)*2025_<i>", whose checks backtrack
// without end for a key that goes on past the fields they match, and after
// them in key order one select-list service for "ESt_.*".

#include <list>
#include <string>

#include "bench/plugins/EmptySelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "2023.1.1.0", "23.0.0.0");
    for (int index = 0; index < 1000; ++index) {
        plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList",
                                                 "(\\w+_?)*2025_" + std::to_string(index), "");
    }
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "ESt_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new navubench::EmptySelectListService(regexService);
}
