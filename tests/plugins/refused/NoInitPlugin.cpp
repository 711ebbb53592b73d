// Speaks protocol 2 but exports no initialisation entry point.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}
