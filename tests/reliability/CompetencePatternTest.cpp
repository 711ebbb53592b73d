// Competence patterns and keys that would stall a request or exhaust the
// stack, with the real plugins that announce them. The factory is one
// instance per process: CTest runs every case in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/SmallStackThread.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navutest::LogCapture;
using navutest::LogLine;
using navutest::PluginTree;
using navutest::useHomeDir;
using ::testing::ElementsAre;
using namespace navu::plugin2::iface;

namespace {

// Turns a missing service into a marker entry, so that a request nobody served fails the
// comparison with a readable difference instead of dereferencing null.
std::vector<std::string> entriesOf(const ISelectListService* service) {
    return service != nullptr ? service->getEntries("list") : std::vector<std::string>{"<no service>"};
}

// "(\w+_?)*2025" sorts before "ESt_.*", so every request checks it first.
TEST(RunawayPattern, IsAbandonedOnceAndTheGoodPluginServesEveryRequest) {
    PluginTree tree;
    tree.addPlugin("checkRunaway", "plugins2/checkRunaway.dll");
    tree.addPlugin("checkGood", "plugins2/checkGood.dll");
    useHomeDir(tree.root());
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    LogCapture log{NAVU_LOG_WARNING};
    // The key fits "ESt_.*" but lacks the "2025" the other pattern ends with. A backtracking
    // engine notices that only after trying the ways to cut the word characters into groups, and
    // the 36 letters alone can be cut in 2^35 ways.
    const std::string key = "ESt_" + std::string(36, 'a');

    std::unique_ptr<ISelectListService> first(PluginServiceFactory::createService<ISelectListService>(key));
    // A different key, so that an answer remembered for the first one could not explain the
    // result.
    std::unique_ptr<ISelectListService> second(PluginServiceFactory::createService<ISelectListService>(key + "b"));

    EXPECT_EQ(entriesOf(first.get()), (std::vector<std::string>{"checkGood", "list"}));
    EXPECT_EQ(entriesOf(second.get()), (std::vector<std::string>{"checkGood", "list"}));
    // ElementsAre accepts exactly one line for the two requests: the second must no longer try the
    // abandoned pattern.
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{NAVU_LOG_ERROR,
                                                 "Die Kompetenzpruefung mit dem Muster \"(\\w+_?)*2025\" des Plugins "
                                                 "\"checkRunaway.dll\" ueberschreitet ihre Grenzen und wird "
                                                 "abgebrochen; der Service wird nicht mehr geprueft."}));
}

TEST(GroupedRepeatPattern, KeyOfAMillionCharactersIsRefusedOnASmallStack) {
    PluginTree tree;
    tree.addPlugin("checkGroupedRepeat", "plugins2/checkGroupedRepeat.dll");
    useHomeDir(tree.root());
    PluginServiceFactory::getInstance()->getPluginManager().registerPlugins("");
    LogCapture log{NAVU_LOG_WARNING};

    navutest::runOnThreadWithStack(std::size_t{256} * 1024, [] {
        std::unique_ptr<ISelectListService> refused(
            PluginServiceFactory::createService<ISelectListService>("ESt_" + std::string(1000000, 'a')));
        EXPECT_EQ(refused, nullptr);
        std::unique_ptr<ISelectListService> served(
            PluginServiceFactory::createService<ISelectListService>("ESt_2025-Anlage"));
        EXPECT_EQ(entriesOf(served.get()), (std::vector<std::string>{"checkGroupedRepeat", "list"}));
    });

    EXPECT_THAT(log.lines(),
                ElementsAre(LogLine{NAVU_LOG_ERROR, "Der Service-Schluessel wird abgelehnt: er ist "
                                                    "1000004 Zeichen lang, erlaubt sind hoechstens 256."}));
}

// A back-reference to a group the pattern does not have takes the way of a
// pattern that does not compile.
TEST(BadPattern, PluginIsRefusedAtRegistrationWithTheEnginesMessage) {
    PluginTree tree;
    tree.addPlugin("checkBadPattern", "plugins2/checkBadPattern.dll");
    tree.addPlugin("checkBadBackReference", "plugins2/checkBadBackReference.dll");
    useHomeDir(tree.root());
    PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    // Created before the registration, unlike in the tests above, because here the registration
    // itself writes the expected lines.
    LogCapture log{NAVU_LOG_ERROR};

    manager.registerPlugins("");

    EXPECT_EQ(manager.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 0u);
    // The order matters to ElementsAre and is not the order of adding: checkBadBackReference.dll
    // is reported before checkBadPattern.dll, as their names sort.
    EXPECT_THAT(log.texts(), ElementsAre("navu::plugin2::PluginManager::registerPlugin  Plugin nicht registriert: "
                                         "back-reference to a group the pattern does not have",
                                         "navu::plugin2::PluginManager::registerPlugin  Plugin nicht registriert: "
                                         "mismatched parenthesis"));
}

}  // namespace
