// The process ends while three detached threads keep asking the library
// for services and its inventory: the factory's destruction at the end of
// the process must leave every call of those threads on memory that is
// still there, and the services they hold usable. The services are kept,
// not deleted: a service's destructor is plugin code, and the moment after
// it deleted its regex service is one the library cannot see.
// Started without arguments, the program runs itself that way 40 times and
// fails when one run did not end with status 0 (a sanitizer reports its
// finding with another status).

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;

namespace {

constexpr int kRuns = 40;
std::atomic<int> rounds{0};

void askForever(const char* key) {
    // Never destroyed, so that what it holds stays reachable at the end.
    auto* const kept = new std::vector<std::unique_ptr<ISelectListService>>();
    for (;;) {
        std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
        if (service != nullptr) {
            service->getEntries("Land");
            kept->push_back(std::move(service));
        }
        ++rounds;
    }
}

void reportForever() {
    for (;;) {
        if (PluginServiceFactory* factory = PluginServiceFactory::getInstance()) {
            factory->getPluginManager().getInfos(PluginManager::REGISTERED_PLUGINS);
        }
        ++rounds;
    }
}

// Stays for the threads that outlive main, never destroyed.
navutest::PluginTree* tree = nullptr;

int runOnce() {
    tree = new navutest::PluginTree();
    tree->addPlugin("commonData", "plugins2/commonData.dll");
    tree->addPlugin("checkGood", "plugins2/checkEst.dll");
    navutest::useHomeDir(tree->root());
    std::thread(askForever, "ESt_2025").detach();
    std::thread(askForever, "Niemand_1").detach();
    std::thread(reportForever).detach();
    while (rounds.load() < 300) {
        std::this_thread::yield();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        return runOnce();
    }
    // The calls after the factory's destruction log that it is gone.
    navutest::setEnvironment("NAVU_LOG_LEVEL", "5");
    const std::string command = std::string("\"") + argv[0] + "\" once";
    int failed = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (std::system(command.c_str()) != 0) {
            ++failed;
        }
    }
    if (failed > 0) {
        std::fprintf(stderr, "%d of %d runs did not end cleanly\n", failed, kRuns);
        return 1;
    }
    return 0;
}
