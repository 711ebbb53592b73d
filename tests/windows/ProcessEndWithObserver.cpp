// A program that ends with a static observer still added to the plugin
// manager and the common-data plugin loaded, as a careless host would. Its
// statics are destroyed before the library's DLL_PROCESS_DETACH, so the
// library must not call the observer then. Exits with 0 unless it is killed
// by a fault; the observer reports on standard error if it is called after
// its destruction could have begun. Argument: the home directory, which
// holds commonData.dll.
#include <cstdio>
#include <string>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "toolkit/NavuSettings.h"

namespace {

class StaticObserver : public navu::plugin2::IPlugin2Observer {
public:
    ~StaticObserver() override { destroyed = true; }
    void pluginInstantiated(navu::plugin2::PluginV2*) override {}
    void pluginDestroyed(navu::plugin2::PluginV2*, bool) override {
        if (destroyed) {
            std::fputs("observer called after its destruction\n", stderr);
        }
    }

private:
    bool destroyed = false;
};

StaticObserver observer;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: processEndWithObserver <home directory>\n", stderr);
        return 2;
    }
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(false);
    settings.setBasisHomeDir(argv[1]);
    navu::plugin2::PluginManager& manager = navu::plugin2::PluginServiceFactory::getInstance()->getPluginManager();
    manager.addObserver(&observer);
    return manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) == 1 ? 0 : 1;
}
