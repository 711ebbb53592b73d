// Lists the protocol versions PROTOCOL_VERSIONS (a brace list) and describes
// one select-list service.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    // The macro stands directly as the loop's range, so it must expand to a non-empty brace list
    // of ints; {1, 2} appends 1, then 2.
    for (int version : PROTOCOL_VERSIONS) {
        // The cast lets a build list numbers for which NavuPluginVersion has no enumerator.
        types->push_back(static_cast<NavuPluginVersion>(version));
    }
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Protocol_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "protocol");
}
