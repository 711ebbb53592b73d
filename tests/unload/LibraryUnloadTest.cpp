// navuplugin2 loaded by a host that is not linked against it, as a program
// loads an optional component. Unloading it must unload it for real, with
// its teardown and its plugins, even while the thread that used it is still
// running: a thread-local object with a destructor, or a symbol that the
// loader keeps unique process-wide, would keep it mapped until that thread
// or the process ends.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin2/iface/ISelectListService.h"
#include "tests/support/LogCapture.h"
#include "toolkit/LibraryResidence.h"
#include "toolkit/NavuSettings.h"
#include "toolkit/PathFunctions.h"
#include "toolkit/SharedLib.h"

namespace navu::plugin2 {
class PluginServiceFactory;
}

namespace {

// The library keeps a few process-wide objects (its lock, the list of
// libraries to unload, constant texts) alive past its statics, so that a
// service deleted while the statics of the process are destroyed finds them;
// each unload leaves those few hundred bytes behind, which LeakSanitizer
// would report. What the library allocates on this thread while an object
// of this class lives is not reported.
class KeptObjectsNotReported {
public:
#if defined(__SANITIZE_ADDRESS__)
    KeptObjectsNotReported() {
        __lsan_disable();
    }
    ~KeptObjectsNotReported() {
        __lsan_enable();
    }
#else
    KeptObjectsNotReported() = default;
#endif
    KeptObjectsNotReported(const KeptObjectsNotReported&) = delete;
    KeptObjectsNotReported& operator=(const KeptObjectsNotReported&) = delete;
};

using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;
using navu::tools::isLibraryResident;

using GetInstance = PluginServiceFactory* (*)();
using CreateSelectList = ISelectListService* (*)(const std::string&);

// PluginServiceFactory::getInstance() and createService<ISelectListService>,
// by the names the library exports them under on both platforms.
const std::string kGetInstanceSymbol = "_ZN4navu7plugin220PluginServiceFactory11getInstanceEv";
const std::string kCreateSelectListSymbol =
    "_ZN4navu7plugin220PluginServiceFactory13createServiceINS0_5iface18ISelectListServiceEEEPT_"
    "RKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";

template <class Function>
Function symbol(const navu::tools::SharedLib& library, const std::string& name) {
    Function function = nullptr;
    void* address = library.getSymbol(name);
    static_assert(sizeof(function) == sizeof(address), "function and object pointers differ in size");
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

class LibraryUnload : public ::testing::Test {
protected:
    void SetUp() override {
        navu::tools::NavuSettings settings;
        settings.setBasisHomeDir(NAVU_UNLOAD_HOME);
        settings.setBasisUsePluginDir(true);
    }

    const std::string commonDataPath = navu::tools::getFullFileName(NAVU_UNLOAD_HOME "/plugins2", "commonData.dll");
    const std::string pluginPath = navu::tools::getFullFileName(NAVU_UNLOAD_HOME "/plugins2", "checkUnload.dll");
    navutest::LogCapture log{NAVU_LOG_TRACE};
};

TEST_F(LibraryUnload, GoesWithItsTeardownAndPluginsWhileTheThreadThatUsedItLivesAndLoadsAfresh) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        log.clear();
        navu::tools::SharedLib library(NAVU_PLUGIN2_LIBRARY, false);
        ASSERT_TRUE(library.load()) << library.getLastError();
        const auto getInstance = symbol<GetInstance>(library, kGetInstanceSymbol);
        const auto createSelectList = symbol<CreateSelectList>(library, kCreateSelectListSymbol);
        ASSERT_NE(getInstance, nullptr);
        ASSERT_NE(createSelectList, nullptr);

        std::promise<std::vector<std::string>> entries;
        std::promise<void> unloaded;
        std::thread user([&] {
            [[maybe_unused]] const KeptObjectsNotReported notReported;
            getInstance();
            std::unique_ptr<ISelectListService> service(createSelectList("Unload_1"));
            std::vector<std::string> serviceEntries =
                service ? service->getEntries("Land") : std::vector<std::string>{"<no service>"};
            service.reset();
            entries.set_value(std::move(serviceEntries));
            unloaded.get_future().wait();
        });
        EXPECT_EQ(entries.get_future().get(), (std::vector<std::string>{"checkUnload", "Land"}));
        EXPECT_TRUE(isLibraryResident(commonDataPath));
        EXPECT_TRUE(isLibraryResident(pluginPath));
        EXPECT_TRUE(log.contains("PluginManager  Starte PluginManager"));
        EXPECT_FALSE(log.contains("~PluginServiceFactory"));

        const bool unloadedNow = library.unload();
        const bool libraryResident = isLibraryResident(NAVU_PLUGIN2_LIBRARY);
        const bool pluginResident = isLibraryResident(pluginPath);
        const bool commonDataResident = isLibraryResident(commonDataPath);
        unloaded.set_value();
        user.join();

        ASSERT_TRUE(unloadedNow) << library.getLastError();
        EXPECT_FALSE(libraryResident);
        EXPECT_TRUE(log.contains("~PluginServiceFactory  Deregistriere Instanz am PluginManager ..."));
        EXPECT_TRUE(log.contains("Verlasse navu::plugin2::PluginManager::~PluginManager"));
        EXPECT_FALSE(pluginResident);
        EXPECT_FALSE(commonDataResident);
    }
}

}  // namespace
