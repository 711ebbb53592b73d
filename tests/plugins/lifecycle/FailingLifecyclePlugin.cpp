// A plugin whose on-load or on-unload function throws std::runtime_error,
// chosen by one definition:
//   THROW_IN_ON_LOAD          the first on-load call after the library was
//                             mapped throws, later ones succeed;
//   THROW_IN_ON_UNLOAD        the first on-unload call after an on-load call
//                             throws, later ones succeed (the unload right
//                             after registration, which has no on-load
//                             before it, succeeds too);
//   THROW_IN_EVERY_ON_UNLOAD  every on-unload call throws, so the unload right
//                             after registration fails;
//   THROW_OWN_TYPE            with the above, the exception is of a type of
//                             this library's own, whose code goes when the
//                             library is unloaded;
//   THROW_OWN_NON_STD_TYPE    with THROW_IN_EVERY_ON_UNLOAD, the exception is
//                             of a class of this library's own that is no
//                             std::exception.
// Its one select-list service answers the keys PLUGIN_PATTERN matches.

#include <list>
#include <stdexcept>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

namespace {
bool onLoadHasRun = false;
}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->setOnLoadFuncName("failingOnLoad");
    plugin->setOnUnloadFuncName("failingOnUnload");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", PLUGIN_PATTERN, "");
    return true;
}

NAVU_PLUGIN_EXPORT void failingOnLoad() {
#ifdef THROW_IN_ON_LOAD
    if (!onLoadHasRun) {
        onLoadHasRun = true;
        throw std::runtime_error("OnLoad gescheitert");
    }
#endif
    onLoadHasRun = true;
}

NAVU_PLUGIN_EXPORT void failingOnUnload() {
#if defined(THROW_IN_ON_UNLOAD)
    static bool onUnloadHasThrown = false;
    if (onLoadHasRun && !onUnloadHasThrown) {
        onUnloadHasThrown = true;
        throw std::runtime_error("OnUnload gescheitert");
    }
#elif defined(THROW_IN_EVERY_ON_UNLOAD) && defined(THROW_OWN_NON_STD_TYPE)
    struct PluginFault {
        std::string reason;
    };
    throw PluginFault{"OnUnload gescheitert"};
#elif defined(THROW_IN_EVERY_ON_UNLOAD) && defined(THROW_OWN_TYPE)
    struct PluginOwnError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    throw PluginOwnError("OnUnload gescheitert");
#elif defined(THROW_IN_EVERY_ON_UNLOAD)
    throw std::runtime_error("OnUnload gescheitert");
#endif
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "failingLifecycle");
}
