// Initialises without ever telling its versions.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createA", "A.*", "");
    // Reports success although setVersion was not called, so the return value gives the host no
    // hint of the gap.
    return true;
}
