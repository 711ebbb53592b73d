// A plugin that uses nothing of navuplugin2 but its interfaces, so that it
// holds no reference to the library: a plugin that calls one of the
// library's functions or takes its type information keeps the library
// loaded for as long as the library keeps the plugin. Its select lists name
// PLUGIN_NAME.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"

using namespace navu::plugin2::iface;

namespace {

class SelectList : public ISelectListService {
public:
    explicit SelectList(IService* regexService) : regexService(regexService) {}
    bool isAvailable() const override { return true; }
    std::string getSystemCheckInfo() const override { return std::string(); }
    const IService* getRegexService() const override { return regexService.get(); }
    std::vector<std::string> getEntries(const std::string& listKey) const override { return {PLUGIN_NAME, listKey}; }

private:
    std::unique_ptr<IService> regexService;
};

}  // namespace

void navu_plugin_get_types(std::list<NavuPluginVersion>* types) {
    types->push_back(NAVU_PLUGIN_VERSION_2);
}

bool navu_plugin2_initialize(IPluginV2* plugin) {
    plugin->setVersion("23.0.0.0", "1.0.0.0", "23.0.0.0");
    plugin->addRegexPluginServiceDescription(NAVU_SELECTLIST_SERVICE, "createSelectList", PLUGIN_PATTERN, "");
    return true;
}

NAVU_PLUGIN_EXPORT IService* createSelectList(ILogger*, IService* regexService) {
    return new SelectList(regexService);
}
