// Calls back into the library from the call site ReentrantCalls.h selects:
// the constructor or destructor of a static object, navu_plugin_get_types,
// navu_plugin2_initialize, the on-load or on-unload function, the service
// factory function, or the service's destructor once it has deleted its
// regex service. Notes in NAVU_TEST_REENTRY_NESTED when the library enters
// one of its entry points again while it runs.

#include <list>

#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugins/TestService.h"
#include "tests/plugins/callbacks/ReentrantCalls.h"

using namespace navu::plugin2::iface;

namespace {

class StaticObject {
public:
    StaticObject() { reentry::atSite("staticConstructor"); }
    ~StaticObject() { reentry::atSite("staticDestructor"); }
    StaticObject(const StaticObject&) = delete;
    StaticObject& operator=(const StaticObject&) = delete;
} staticObject;

class Entered {
public:
    Entered(int& depth, const char* entryPoint) : depth(depth) {
        if (++depth > 1) {
            reentry::setVariable(reentry::kNestedVariable, entryPoint);
        }
    }
    ~Entered() { --depth; }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

private:
    int& depth;
};

int getTypesDepth = 0;
int initializeDepth = 0;

class ReentrantService : public testplugin::SelectListService {
public:
    using SelectListService::SelectListService;
    ~ReentrantService() override {
        regexService.reset();
        reentry::atSite("serviceDestructor");
    }
};

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    const Entered entered(getTypesDepth, "navu_plugin_get_types");
    types->push_back(NAVU_PLUGIN_VERSION_2);
    reentry::atSite("getTypes");
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    const Entered entered(initializeDepth, "navu_plugin2_initialize");
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->setOnLoadFuncName("reentrantOnLoad");
    plugin->setOnUnloadFuncName("reentrantOnUnload");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Reentrant_.*", "");
    reentry::atSite("initialize");
    return true;
}

NAVU_PLUGIN_EXPORT void reentrantOnLoad() {
    reentry::atSite("onLoad");
}

NAVU_PLUGIN_EXPORT void reentrantOnUnload() {
    reentry::atSite("onUnload");
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    reentry::atSite("factoryFunction");
    return new ReentrantService(regexService, "reentrant");
}
