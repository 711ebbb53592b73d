// A plugin DLL loaded, used, unloaded and loaded again: its on-load and
// on-unload functions run, a service it makes converts to its interface, and
// exceptions it throws are caught here by their types. With the GCC runtime
// linked statically, or a type's identity not shared between the modules,
// the cast or the catch would fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin2/RegexService.h"
#include "plugin2/detail/FunctionSymbol.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "tests/plugin2/TestablePluginV2.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuPluginInitException.h"

namespace {

using namespace navu::plugin2::iface;
using navu::plugin2::detail::functionSymbol;

std::string boundaryEvents() {
    char buffer[256] = "";
    const DWORD length = ::GetEnvironmentVariableA("NAVU_BOUNDARY_EVENTS", buffer, sizeof buffer);
    return length < sizeof buffer ? std::string(buffer, length) : std::string("<too long>");
}

class PluginDllBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetEnvironmentVariableA("NAVU_BOUNDARY_EVENTS", "");
        path = tree.addPlugin("checkBoundary", "plugins2/checkBoundary.dll");
        record.initializeFrom(path);
    }

    // Creates a service through the plugin's factory function, as the service
    // factory does: the service owns the regex service and its use.
    std::unique_ptr<IService> createService() {
        auto factory = functionSymbol<NavuServiceFactoryFunction>(*record.getSharedLib(), "createSelectList");
        if (factory == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<IService>(
            factory(nullptr, new navu::plugin2::RegexService(record.getRegexPluginServiceDescriptions().front())));
    }

    navutest::PluginTree tree;
    std::string path;
    navutest::TestablePluginV2 record;
};

TEST_F(PluginDllBoundary, LoadedUsedUnloadedAndLoadedAgain) {
    ASSERT_TRUE(record.unloadLib());
    EXPECT_FALSE(navutest::isMapped(path));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<IService> service = createService();
        EXPECT_EQ(service, nullptr) << "the factory function is found only while the library is loaded";

        record.notifyUse();
        ASSERT_TRUE(navutest::isMapped(path));
        service = createService();
        record.release();
        auto* selectList = dynamic_cast<ISelectListService*>(service.get());
        ASSERT_NE(selectList, nullptr);
        EXPECT_EQ(selectList->getEntries("Land"), (std::vector<std::string>{"boundary", "Land"}));
        EXPECT_FALSE(record.unloadLib()) << "the service holds a use";

        service.reset();
        EXPECT_TRUE(record.unloadLib());
        EXPECT_FALSE(navutest::isMapped(path));
    }
    EXPECT_EQ(boundaryEvents(), "unload;load;unload;load;unload;");
}

TEST_F(PluginDllBoundary, ExceptionsThrownInThePluginAreCaughtByTheirTypes) {
    auto throwing = functionSymbol<void (*)(int)>(*record.getSharedLib(), "boundaryThrow");
    ASSERT_NE(throwing, nullptr);

    std::string caught;
    try {
        throwing(0);
    } catch (const navu::exception::NavuPluginInitException& error) {
        caught = std::to_string(error.getCode()) + " " + error.what();
    }
    EXPECT_EQ(caught, "610001228 im Plugin geworfen");

    caught.clear();
    try {
        throwing(1);
    } catch (const std::invalid_argument& error) {
        caught = error.what();
    }
    EXPECT_EQ(caught, "ungueltig im Plugin");

    // The exceptions are gone, so nothing refers to the library any more.
    EXPECT_TRUE(record.unloadLib());
    EXPECT_FALSE(navutest::isMapped(path));
}

}  // namespace
