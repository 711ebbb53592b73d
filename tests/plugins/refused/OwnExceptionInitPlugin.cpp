// Throws from its initialisation entry point an exception of a class of its
// own that is no std::exception: its type information and its destructor
// exist only in this library.

#include <list>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

namespace {

struct PluginFault {
    std::string reason;
};

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    throw PluginFault{"Initialisierung im Plugin gescheitert, mit einer eigenen Ausnahme"};
}
