// Counts the calls of its on-load and on-unload functions in the process
// environment (NAVU_TEST_ONLOAD_CALLS, NAVU_TEST_ONUNLOAD_CALLS), where the
// counts survive the unmapping of the library; testLifecycleCounts reads them
// too. With MISSING_LIFECYCLE_FUNCTIONS the plugin names both functions but
// exports neither.

#include <cstdlib>
#include <list>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"

using namespace navu::plugin2::iface;

namespace {

int readCount(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

[[maybe_unused]] void increment(const char* name) {
    const std::string value = std::to_string(readCount(name) + 1);
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->setOnLoadFuncName("lifecycleOnLoad");
    plugin->setOnUnloadFuncName("lifecycleOnUnload");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Lifecycle_.*", "");
    return true;
}

#ifndef MISSING_LIFECYCLE_FUNCTIONS
NAVU_PLUGIN_EXPORT void lifecycleOnLoad() {
    increment("NAVU_TEST_ONLOAD_CALLS");
}
NAVU_PLUGIN_EXPORT void lifecycleOnUnload() {
    increment("NAVU_TEST_ONUNLOAD_CALLS");
}
#endif

NAVU_PLUGIN_EXPORT void testLifecycleCounts(int* loads, int* unloads) {
    *loads = readCount("NAVU_TEST_ONLOAD_CALLS");
    *unloads = readCount("NAVU_TEST_ONUNLOAD_CALLS");
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "lifecycle");
}
