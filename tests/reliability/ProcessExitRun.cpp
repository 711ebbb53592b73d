// Services deleted while the statics of the process are destroyed, in every
// order relative to the service factory: one held in a global constructed
// before the factory whose record lives until the factory goes, one in a
// global constructed before the factory that outlived a reset, and one in a
// static constructed after the factory (so deleted before it) that outlived a
// reset too. A last global asks for a service at the very end.
// Memory checkers watch the end of the process; a wrong answer ends it with 1.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuSettings.h"

using navu::plugin2::PluginServiceFactory;
using namespace navu::plugin2::iface;

namespace {

void fail(const std::string& step) {
    std::cerr << "process exit step failed: " << step << "\n";
    std::_Exit(1);
}

// Constructed before every other static of this file, so destroyed last:
// after the factory where the library's statics go with the program's. A
// Windows DLL destroys its statics when it is detached, after the program's,
// so there the factory is still there and serves.
struct RequestAtTheEnd {
    ~RequestAtTheEnd() {
        const bool factoryGone = PluginServiceFactory::getInstance() == nullptr;
#ifndef _WIN32
        if (!factoryGone) {
            fail("the factory is still there after its destruction");
        }
#endif
        std::unique_ptr<ISelectListService> late(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
        if ((late == nullptr) != factoryGone) {
            fail(factoryGone ? "a service from a destroyed factory" : "no service from a live factory");
        }
    }
} requestAtTheEnd;

std::unique_ptr<ISelectListService> heldUntilTheFactoryGoes;
std::unique_ptr<ISelectListService> outlivingAResetBeforeTheFactory;

void expectUsable(const ISelectListService* service, const std::string& madeBy, const std::string& step) {
    if (service == nullptr || service->getEntries("Land") != std::vector<std::string>{madeBy, "Land"}) {
        fail(step);
    }
}

}  // namespace

int main() {
    navutest::PluginTree tree;
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/checkEst.dll");
    tree.addPlugin("checkLifecycle", "plugins2/checkLifecycle.dll");
    tree.addPlugin("checkPatternB", "plugins2/checkAnlage.dll");
    navu::tools::NavuSettings settings;
    settings.setBasisUsePluginDir(true);
    settings.setBasisHomeDir(tree.root());

    outlivingAResetBeforeTheFactory.reset(PluginServiceFactory::createService<ISelectListService>("ESt_2025"));
    static std::unique_ptr<ISelectListService> outlivingAResetAfterTheFactory(
        PluginServiceFactory::createService<ISelectListService>("Lifecycle_1"));
    PluginServiceFactory::getInstance()->getPluginManager().reset();
    heldUntilTheFactoryGoes.reset(PluginServiceFactory::createService<ISelectListService>("anlage"));

    expectUsable(outlivingAResetBeforeTheFactory.get(), "checkGood", "service that outlived a reset");
    expectUsable(outlivingAResetAfterTheFactory.get(), "lifecycle", "static service that outlived a reset");
    expectUsable(heldUntilTheFactoryGoes.get(), "checkPatternB", "service created after the reset");
    return 0;
}
