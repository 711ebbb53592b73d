// Announces a service whose competence pattern BAD_PATTERN (default: an
// unbalanced parenthesis) the library refuses to compile.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"

#ifndef BAD_PATTERN
#define BAD_PATTERN "ESt_(2025"
#endif

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createA", BAD_PATTERN, "");
    return true;
}
