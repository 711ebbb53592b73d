// Throws from its initialisation entry point: a std::runtime_error; with
// THROW_PLUGIN_DEFINED_EXCEPTION an exception type of its own, whose code
// lives only in this library; with THROW_NON_STD_EXCEPTION something that is
// not a std::exception.

#include <list>
#include <stdexcept>

#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
#if defined(THROW_NON_STD_EXCEPTION)
    throw 42;
#elif defined(THROW_PLUGIN_DEFINED_EXCEPTION)
    struct PluginOwnError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    throw PluginOwnError("Eigener Fehler des Plugins");
#else
    throw std::runtime_error("Initialisierung im Plugin gescheitert");
#endif
}
