// A complete plugin; with LEAVE_UNDEFINED its factory calls a function that
// no library defines. It includes the SDK by its old path, which forwards.

#include "plugin2/iface/PluginSdk.h"

using namespace navu::plugin2::iface;

#ifdef LEAVE_UNDEFINED
int navuDefinedNowhere();
#endif

namespace {

class CaseService : public navu::plugin2::sdk::PluginService<ISelectListService> {
public:
    using PluginService::PluginService;
    // Answers every key with an empty list, so a caller cannot tell a known key from an unknown
    // one.
    std::vector<std::string> getEntries(const std::string&) const override { return {}; }
};

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    // The last argument comes from an SDK macro and so follows the SDK the plugin is built with.
    plugin->setVersion("23.0.0.0", "2025.1.0.0", NAVU_PLUGIN2_SDK_VERSION_STRING);
    // "createSelectList" must stay spelled like the exported function below, as only this string
    // names it. The info text becomes FS GS Fall GS 1 GS FS.
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", "Case_.*",
                                             navu::plugin2::sdk::systemCheckInfo({{"Fall", {"1"}}}));
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
#ifdef LEAVE_UNDEFINED
    // Using the result makes the factory depend on the undefined symbol.
    if (navuDefinedNowhere() != 0) {
        return nullptr;
    }
#endif
    return new CaseService(regexService);
}
