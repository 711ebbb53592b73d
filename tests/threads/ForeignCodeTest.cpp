// Plugin code, observers and the log sink that wait for other threads which
// call the library: none of it runs under the library's lock, so each case
// ends. Every interleaving is forced with promises; a wait that does not end
// within its bound aborts the case with a message instead of hanging it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plugin2/IPlugin2Observer.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/PluginV2.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/plugins/callbacks/HostHook.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PluginTree.h"
#include "tests/support/TestPlatform.h"
#include "toolkit/ChangeNotification.h"
#include "toolkit/Logger.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::PluginV2;
using navu::plugin2::iface::ISelectListService;

namespace {

constexpr auto kWaitBound = std::chrono::seconds(30);

// Waits for `signal` or ends the process: the case then failed by a deadlock.
void awaitOrAbort(const std::shared_future<void>& signal, const char* what) {
    if (signal.wait_for(kWaitBound) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: %s did not happen within %d s\n", what, static_cast<int>(kWaitBound.count()));
        std::abort();
    }
}

std::unique_ptr<ISelectListService> create(const std::string& key) {
    return std::unique_ptr<ISelectListService>(PluginServiceFactory::createService<ISelectListService>(key));
}

std::string madeBy(const std::unique_ptr<ISelectListService>& service) {
    return service != nullptr ? service->getEntries("Land").front() : "nothing";
}

// What the hook plugin's calls do in the case at hand.
struct HookActions {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::function<void()>>> bySite;
};

HookActions& hookActions() {
    static HookActions actions;
    return actions;
}

void hook(const char* site) {
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(hookActions().mutex);
        for (const auto& [name, work] : hookActions().bySite) {
            if (name == site) {
                action = work;
            }
        }
    }
    if (action) {
        action();
    }
}

void onHook(const std::string& site, std::function<void()> action) {
    const std::lock_guard<std::mutex> lock(hookActions().mutex);
    hookActions().bySite.emplace_back(site, std::move(action));
}

class ForeignCode : public ::testing::Test {
protected:
    void SetUp() override {
        tree.addPlugin("commonData", "plugins2/commonData.dll");
        tree.addPlugin("checkGood", "plugins2/checkEst.dll");
        tree.addPlugin("checkHook", "plugins2/checkHook.dll");
        navutest::setEnvironment(hosthook::kVariable, hosthook::addressOf(&hook));
        navutest::useHomeDir(tree.root());
    }

    PluginManager& manager() { return PluginServiceFactory::getInstance()->getPluginManager(); }

    navutest::PluginTree tree;
};

TEST_F(ForeignCode, FactoryThatJoinsAWorkerAskingForAnotherServiceGetsItServed) {
    EXPECT_EQ(madeBy(create("HookWorker_1")), "worker got checkGood");
    // And again with both plugins loaded and registered already.
    EXPECT_EQ(madeBy(create("HookWorker_2")), "worker got checkGood");
}

// A thread holding a mutex of the host's asks for a service while, on
// another thread, code the library called waits for that mutex.
class HostMutexInversion : public ForeignCode {
protected:
    // Runs `whileHeld` on this thread with the host mutex held, once the
    // other thread's foreign code (started by `startOther`) is waiting for it.
    void runInversion(const std::function<void()>& startOther) {
        std::promise<void> waiting;
        std::shared_future<void> otherWaits = waiting.get_future().share();
        std::unique_lock<std::mutex> held(hostMutex);
        armed = [&waiting, this] {
            waiting.set_value();
            const std::lock_guard<std::mutex> lock(hostMutex);
        };
        std::thread other(startOther);
        awaitOrAbort(otherWaits, "the other thread's foreign code");
        // The other thread now waits for the host mutex inside code the library called.
        EXPECT_EQ(madeBy(create("ESt_2025")), "checkGood");
        held.unlock();
        other.join();
    }

    // Called once from the foreign code of the other thread.
    void waitForHostMutex() {
        std::function<void()> action;
        std::swap(action, armed);
        if (action) {
            action();
        }
    }

    std::mutex hostMutex;
    std::function<void()> armed;
};

TEST_F(HostMutexInversion, FactoryTakingTheHostMutexEnds) {
    ASSERT_NE(create("ESt_2025"), nullptr);
    onHook("factory", [this] { waitForHostMutex(); });
    runInversion([] { EXPECT_EQ(madeBy(create("Hook_1")), "hook"); });
}

class LockingObserver : public navu::plugin2::IPlugin2Observer {
public:
    explicit LockingObserver(std::function<void()> onInstantiated) : onInstantiated(std::move(onInstantiated)) {}
    void pluginInstantiated(PluginV2* plugin) override {
        if (plugin->getName() == "checkHook.dll") {
            onInstantiated();
        }
    }
    void pluginDestroyed(PluginV2*, bool) override {}

private:
    std::function<void()> onInstantiated;
};

TEST_F(HostMutexInversion, ObserverTakingTheHostMutexEnds) {
    ASSERT_NE(create("ESt_2025"), nullptr);
    LockingObserver observer([this] { waitForHostMutex(); });
    manager().addObserver(&observer);
    // The observer hears of checkHook's registration on the other thread.
    runInversion([] { EXPECT_EQ(madeBy(create("Hook_1")), "hook"); });
    manager().removeObserver(&observer);
}

TEST_F(HostMutexInversion, LogSinkTakingTheHostMutexEnds) {
    ASSERT_NE(create("ESt_2025"), nullptr);
    navu::tools::Logger& logger = *navu::tools::Logger::getInstance("navu.plugin2");
    logger.setThreshold(NAVU_LOG_INFO);
    // The registration of checkHook logs "Lese Bibliothek" on the other thread.
    logger.setSink([this](navu_log_level_t, const std::string& text) {
        if (text.find("checkHook.dll") != std::string::npos) {
            waitForHostMutex();
        }
    });
    runInversion([] { EXPECT_EQ(madeBy(create("Hook_1")), "hook"); });
    logger.setSink({});
    logger.setThreshold(static_cast<navu_log_level_t>(5));
}

// A derived manager whose search runs `onSearch` for every directory it is
// asked to search, before the base searches it.
class HostCodeManager : public navutest::TestablePluginManager {
public:
    explicit HostCodeManager(std::function<void(const std::string&)> onSearch)
        : TestablePluginManager(nullptr), onSearch(std::move(onSearch)) {}

protected:
    void searchPluginsRecursively(const std::string& dir) override {
        onSearch(dir);
        PluginManager::searchPluginsRecursively(dir);
    }

private:
    std::function<void(const std::string&)> onSearch;
};

TEST_F(HostMutexInversion, SearchOverrideTakingTheHostMutexEnds) {
    tree.addPlugin("checkGood", "plugins2/sub/checkSub.dll");
    HostCodeManager derived([this](const std::string& dir) {
        if (std::filesystem::u8path(dir).filename() == "sub") {
            waitForHostMutex();
        }
    });
    derived.destroyPlugins();
    ASSERT_NE(create("ESt_2025"), nullptr);
    runInversion([&derived] {
        EXPECT_TRUE(derived.registerPlugins(""));
        EXPECT_EQ(derived.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 4u);
    });
}

// A registry destroyed on another thread while an override runs ends the
// walk into it; the pass starts again and walks the whole tree into the new one.
TEST_F(ForeignCode, RegistryDestroyedDuringASearchOverrideIsWalkedAgain) {
    tree.addPlugin("checkGood", "plugins2/sub/checkSub.dll");
    std::promise<void> entered;
    std::promise<void> destroyed;
    const std::shared_future<void> destruction = destroyed.get_future().share();
    bool first = true;
    HostCodeManager derived([&](const std::string& dir) {
        if (first && std::filesystem::u8path(dir).filename() == "sub") {
            first = false;
            entered.set_value();
            awaitOrAbort(destruction, "the destruction of the registry");
        }
    });
    derived.destroyPlugins();
    std::thread registering([&derived] { EXPECT_TRUE(derived.registerPlugins("")); });
    awaitOrAbort(entered.get_future().share(), "the search of the subdirectory");
    derived.destroyPlugins();
    destroyed.set_value();
    registering.join();
    EXPECT_EQ(derived.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 4u);
}

// A derived manager whose overrides of the calls the library makes on its
// own behalf (a reset's registration, the search path a settings change
// reads) run `onCall` first.
class OverridingManager : public navutest::TestablePluginManager {
public:
    explicit OverridingManager(std::function<void(const char*)> onCall)
        : TestablePluginManager(nullptr), onCall(std::move(onCall)) {}

    bool registerPlugins(const std::string& filter) override {
        onCall("registerPlugins");
        return PluginManager::registerPlugins(filter);
    }
    const std::string& getPluginSearchPath() const override {
        onCall("getPluginSearchPath");
        return PluginManager::getPluginSearchPath();
    }

private:
    std::function<void(const char*)> onCall;
};

TEST_F(HostMutexInversion, OverridesCalledByTheLibraryTakingTheHostMutexEnd) {
    const struct {
        const char* override;
        std::function<void(PluginManager&)> operation;
    } cases[] = {
        {"registerPlugins", [](PluginManager& derived) { derived.reset(); }},
        {"getPluginSearchPath",
         [](PluginManager& derived) {
             derived.receiveChangeNotification(navu::tools::ChangeNotification(3, "basis.plugin_digest_list"));
         }},
    };
    ASSERT_NE(create("ESt_2025"), nullptr);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.override);
        std::atomic<bool> inOperation{false};
        OverridingManager derived([&](const char* called) {
            if (inOperation && std::string(called) == testCase.override) {
                waitForHostMutex();
            }
        });
        runInversion([&] {
            inOperation = true;
            testCase.operation(derived);
        });
        EXPECT_EQ(derived.getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS), 1u);
    }
}

// The toolkit's message that a directory cannot be read reaches the sink
// once the walking thread has given the library lock up, in its place
// among the library's own messages of that thread.
TEST_F(HostMutexInversion, SinkOfTheToolkitsListingMessagesTakingTheHostMutexEnds) {
    const std::string missing = tree.path("plugins2/missing");
    HostCodeManager derived([](const std::string&) {});
    derived.setPluginSearchPath(missing);
    derived.destroyPlugins();
    ASSERT_NE(create("ESt_2025"), nullptr);
    std::vector<std::string> walkMessages;
    std::atomic<std::thread::id> walking;
    navu::tools::Logger::getInstance("navu.tools")->setThreshold(NAVU_LOG_INFO);
    navu::tools::Logger::getInstance("navu.plugin2")->setThreshold(NAVU_LOG_INFO);
    navu::tools::Logger::setSinkForAll([&](const std::string& logger, navu_log_level_t, const std::string& text) {
        const bool ofTheWalk = text.find("PluginManager::searchPluginsRecursively") != std::string::npos ||
                               text.find("DirReader") != std::string::npos;
        if (std::this_thread::get_id() != walking.load() || !ofTheWalk) {
            return;
        }
        walkMessages.push_back(logger + ": " + text);
        if (text.find("DirReader  Verzeichnis kann nicht gelesen werden: " + missing) == 0) {
            waitForHostMutex();
        }
    });
    runInversion([&] {
        walking = std::this_thread::get_id();
        derived.registerPlugins("");
    });
    navu::tools::Logger::setSinkForAll({});
    const std::string search = "navu.plugin2: navu::plugin2::PluginManager::searchPluginsRecursively  ";
    ASSERT_EQ(walkMessages.size(), 3u);
    EXPECT_EQ(walkMessages[0], search + "Suche nach Plugins im Verzeichnis: " + missing);
    EXPECT_EQ(walkMessages[1].rfind("navu.tools: DirReader  Verzeichnis kann nicht gelesen werden: " + missing, 0), 0u)
        << walkMessages[1];
    EXPECT_EQ(walkMessages[2], search + "0 Plugins gefunden");
}

class ThrowingObserver : public navu::plugin2::IPlugin2Observer {
public:
    void pluginInstantiated(PluginV2*) override {}
    void pluginDestroyed(PluginV2* plugin, bool destroyed) override {
        if (destroyed && plugin->getName() == "checkEst.dll") {
            throw std::runtime_error("Beobachter gescheitert");
        }
    }
};

TEST_F(ForeignCode, ObserverThrowingDuringResetLeavesARegistryThatServes) {
    ASSERT_EQ(madeBy(create("ESt_2025")), "checkGood");
    ThrowingObserver observer;
    manager().addObserver(&observer);
    navutest::LogCapture log{NAVU_LOG_ERROR};
    EXPECT_NO_THROW(manager().reset());
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_NE(log.texts()[0].find("PluginManager  Beobachter (IPlugin2Observer "), std::string::npos);
    EXPECT_NE(log.texts()[0].find(") warf in pluginDestroyed eine Ausnahme: Beobachter gescheitert"),
              std::string::npos);
    // Only the common-data plugin stays registered, and the next request
    // registers checkEst again and is served.
    EXPECT_EQ(navutest::versionNames(manager().getVersions(PluginManager::REGISTERED_PLUGINS)),
              std::vector<std::string>{"commonData.dll"});
    EXPECT_EQ(madeBy(create("ESt_2025")), "checkGood");
    manager().removeObserver(&observer);
}

class CountingObserver : public navu::plugin2::IPlugin2Observer {
public:
    explicit CountingObserver(std::function<void()> during) : during(std::move(during)) {}
    void pluginInstantiated(PluginV2*) override {}
    void pluginDestroyed(PluginV2*, bool) override {
        during();
        ++deliveries;
    }
    int deliveries = 0;

private:
    std::function<void()> during;
};

// removeObserver returns only once a delivery to the observer on another
// thread is over, so the observer may be destroyed right after it.
TEST_F(ForeignCode, RemoveObserverWaitsForADeliveryOnAnotherThread) {
    ASSERT_NE(create("ESt_2025"), nullptr);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    auto observer = std::make_unique<CountingObserver>([&] {
        if (first) {
            first = false;
            entered.set_value();
            awaitOrAbort(released, "the release of the delivery");
        }
    });
    manager().addObserver(observer.get());
    std::thread resetting([this] { manager().reset(); });
    awaitOrAbort(entered.get_future().share(), "the delivery");
    std::promise<void> removed;
    std::shared_future<void> removeReturned = removed.get_future().share();
    std::thread removing([&] {
        manager().removeObserver(observer.get());
        removed.set_value();
    });
    // While the delivery runs, removeObserver has not returned.
    EXPECT_EQ(removeReturned.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    awaitOrAbort(removeReturned, "removeObserver's return");
    EXPECT_EQ(observer->deliveries, 1);
    observer.reset();
    removing.join();
    resetting.join();
}

#if !defined(_WIN32)
// A child forked while another thread of the parent is inside plugin code
// the library called (here: the initialisation of checkHook, during its
// registration) finds the library usable: it is served at once, the
// registration of the other thread is forgotten and runs again when asked.
TEST_F(ForeignCode, ForkedChildIsServedWhileAnotherThreadWasInsidePluginCode) {
    ASSERT_NE(create("ESt_2025"), nullptr);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const pid_t parent = ::getpid();
    onHook("initialize", [&] {
        if (::getpid() == parent) {
            entered.set_value();
            awaitOrAbort(released, "the release of the initialisation");
        }
    });
    std::thread registering([] { EXPECT_EQ(madeBy(create("Hook_1")), "hook"); });
    awaitOrAbort(entered.get_future().share(), "the initialisation");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A hang ends the child by the alarm; every answer ends it at once.
        ::alarm(20);
        const bool served = madeBy(create("ESt_2025")) == "checkGood" && madeBy(create("Hook_2")) == "hook" &&
                            manager().getNumberOfPlugins(PluginManager::REGISTERED_PLUGINS) == 3;
        std::_Exit(served ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    release.set_value();
    registering.join();
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child was not served";
}
#endif

}  // namespace
