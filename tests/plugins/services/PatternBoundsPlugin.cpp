// Announces competence patterns at the library's bounds and one ordinary
// select-list service ("Bounds_.*"). COSTLY_PATTERNS: so many patterns
// "(\w+_?)*2025_<i>" whose checks backtrack without end for any key that
// goes on past the fields they match. Otherwise patterns that must not be
// compiled: one of 300 nested groups, one just too long and one just too deep,
// beside one at each bound, which is compiled.

#include <list>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

namespace {

[[maybe_unused]] std::string nested(int levels, const std::string& inside) {
    return std::string(static_cast<std::size_t>(levels), '(') + inside +
           std::string(static_cast<std::size_t>(levels), ')');
}

void addSelectList(IPluginV2* plugin, const std::string& pattern) {
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", pattern, "");
}

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
#ifdef COSTLY_PATTERNS
    for (int index = 0; index < COSTLY_PATTERNS; ++index) {
        addSelectList(plugin, "(\\w+_?)*2025_" + std::to_string(index));
    }
#else
    addSelectList(plugin, nested(300, "Deep"));
    addSelectList(plugin, "Long_" + std::string(1020, 'a'));
    addSelectList(plugin, nested(33, "Deeper"));
    addSelectList(plugin, "Long_" + std::string(1019, 'b'));
    addSelectList(plugin, nested(32, "Nested") + "_.*");
#endif
    addSelectList(plugin, "Bounds_.*");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "checkBounds");
}
