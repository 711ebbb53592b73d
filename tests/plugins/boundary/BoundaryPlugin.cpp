// A plugin that makes every crossing of the DLL boundary visible: its on-load
// and on-unload functions append "load;" and "unload;" to the process
// environment variable NAVU_BOUNDARY_EVENTS (the one store that outlives the
// plugin's own unloading), it makes select-list services, and boundaryThrow
// throws exceptions of the toolkit's and of the standard library's types.

#include <windows.h>

#include <list>
#include <stdexcept>
#include <string>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"
#include "toolkit/NavuPluginInitException.h"

using namespace navu::plugin2::iface;

namespace {

void appendEvent(const char* event) {
    char buffer[256] = "";
    const DWORD length = ::GetEnvironmentVariableA("NAVU_BOUNDARY_EVENTS", buffer, sizeof buffer);
    std::string events = length < sizeof buffer ? std::string(buffer, length) : std::string();
    events += event;
    ::SetEnvironmentVariableA("NAVU_BOUNDARY_EVENTS", events.c_str());
}

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->setOnLoadFuncName("boundaryOnLoad");
    plugin->setOnUnloadFuncName("boundaryOnUnload");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Boundary_.*", "");
    return true;
}

NAVU_PLUGIN_EXPORT void boundaryOnLoad() {
    appendEvent("load;");
}
NAVU_PLUGIN_EXPORT void boundaryOnUnload() {
    appendEvent("unload;");
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new testplugin::SelectListService(regexService, "boundary");
}

// 0: the toolkit's NavuPluginInitException; otherwise std::invalid_argument.
NAVU_PLUGIN_EXPORT void boundaryThrow(int kind) {
    if (kind == 0) {
        throw navu::exception::NavuPluginInitException(NAVU_ERR_PLUGIN_INIT, "im Plugin geworfen");
    }
    throw std::invalid_argument("ungueltig im Plugin");
}
