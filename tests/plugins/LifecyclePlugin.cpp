// Counts the calls of its on-load and on-unload functions; the test reads the
// counts through testLifecycleCounts. With MISSING_LIFECYCLE_FUNCTIONS the
// plugin names both functions but exports neither.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

namespace {
int onLoadCalls = 0;
int onUnloadCalls = 0;
}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) { types->push_back(NAVU_PLUGIN_VERSION_2); }

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->setOnLoadFuncName("lifecycleOnLoad");
    plugin->setOnUnloadFuncName("lifecycleOnUnload");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Lifecycle_.*", "");
    return true;
}

#ifndef MISSING_LIFECYCLE_FUNCTIONS
NAVU_PLUGIN_EXPORT void lifecycleOnLoad() { ++onLoadCalls; }
NAVU_PLUGIN_EXPORT void lifecycleOnUnload() { ++onUnloadCalls; }
#endif

NAVU_PLUGIN_EXPORT void testLifecycleCounts(int* loads, int* unloads) {
    *loads = onLoadCalls;
    *unloads = onUnloadCalls;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "lifecycle");
}
