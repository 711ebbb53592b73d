// Exports an initialisation entry point but no "navu_plugin_get_types".

#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    return true;
}
