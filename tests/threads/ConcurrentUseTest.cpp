// Services of several plugins created, used and deleted on eight threads
// while another thread resets the manager, unloads the libraries and moves
// the home directory between two trees holding the same plugins, so every
// key stays served throughout. The workers start together, so their first
// requests also construct the factory concurrently.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "tests/plugin2/HostFixtures.h"
#include "tests/support/PluginTree.h"
#include "toolkit/NavuSettings.h"

using navu::plugin2::PluginManager;
using navu::plugin2::PluginServiceFactory;
using namespace navu::plugin2::iface;

namespace {

constexpr int kWorkerCount = 8;
// The changing loop pauses 1 ms after each change, so a run makes at most about 2000 changes; the
// workers run unpaused until it ends.
constexpr auto kRunTime = std::chrono::seconds(2);

// Pairs a key with the name its service must give as its first entry, which shows that the right
// plugin served the key.
struct Request {
    const char* key;
    const char* madeBy;
};

// Select lists of three plugins; Multi_P1 asks for a processing info service.
const Request kSelectListRequests[] = {{"ESt_2025", "checkGood"},
                                       {"Lifecycle_1", "lifecycle"},
                                       {"Multi_A1", "multi"},
                                       {"anlage", "checkPatternB"}};

// Both trees must get the same files at the same relative paths. A key served from only one tree
// would fail whenever the home directory points to the other.
void addPlugins(navutest::PluginTree& tree) {
    tree.addPlugin("commonData", "plugins2/commonData.dll");
    tree.addPlugin("checkGood", "plugins2/forms/checkEst.dll");
    tree.addPlugin("checkLifecycle", "plugins2/checkLifecycle.dll");
    tree.addPlugin("checkMulti", "plugins2/checkMulti.dll");
    tree.addPlugin("checkPatternB", "plugins2/checkAnlage.dll");
}

class Outcome {
public:
    // Called by the workers at the same time, hence the lock. Only the first ten messages are
    // kept, so a lasting failure does not flood the report.
    void fail(const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (failures.size() < 10) {
            failures.push_back(what);
        }
    }
    // Returns a copy made under the lock; the list itself is not emptied.
    std::vector<std::string> takeFailures() {
        const std::lock_guard<std::mutex> lock(mutex);
        return failures;
    }
    std::atomic<long> servicesUsed{0};

private:
    std::mutex mutex;
    std::vector<std::string> failures;
};

// The answer must be exactly two entries: for "ESt_2025" they are "checkGood" and "Land". A wrong
// answer still counts as a use.
void checkSelectList(Outcome& outcome, const ISelectListService& service, const Request& request) {
    if (service.getEntries("Land") != std::vector<std::string>{request.madeBy, "Land"}) {
        outcome.fail(std::string("select list for ") + request.key + " answered wrongly");
    }
    ++outcome.servicesUsed;
}

// Holds up to three services at a time and hands every seventh to the
// exchange, taking what another worker left there, so services are also
// deleted on threads other than their own.
void work(int worker, std::atomic<bool>& start, const std::atomic<bool>& stop, Outcome& outcome,
          std::atomic<ISelectListService*>& exchange) {
    struct Held {
        std::unique_ptr<ISelectListService> service;
        // Points into the constant request table, so it stays valid for as long as the service is
        // held.
        const Request* request;
    };
    std::vector<Held> held;
    while (!start.load()) {
        std::this_thread::yield();
    }
    // Starting at the worker's number spreads the first requests over the keys: worker 0 begins
    // with "ESt_2025", worker 1 with "Lifecycle_1", and worker 5 also with "Lifecycle_1" (5 % 4 =
    // 1).
    for (long round = worker; !stop.load(); ++round) {
        const Request& request = kSelectListRequests[round % std::size(kSelectListRequests)];
        std::unique_ptr<ISelectListService> service(
            PluginServiceFactory::createService<ISelectListService>(request.key));
        if (service == nullptr) {
            outcome.fail(std::string("no select list for ") + request.key);
            continue;
        }
        checkSelectList(outcome, *service, request);
        held.push_back(Held{std::move(service), &request});
        // Services from earlier rounds are asked again, because a reset, an unload or a move may
        // have happened since they were created.
        for (const Held& each : held) {
            checkSelectList(outcome, *each.service, *each.request);
        }
        if (round % 5 == 0) {
            std::unique_ptr<IProcessingInfoService> info(
                PluginServiceFactory::createService<IProcessingInfoService>("Multi_P1"));
            std::vector<std::string> values;
            if (info == nullptr || !info->getProcessingValues("madeBy", values) ||
                values != std::vector<std::string>{"multi"}) {
                outcome.fail("processing info for Multi_P1 missing or wrong");
            }
        }
        if (held.size() == 3) {
            // The atomic swap gives each pointer to exactly one taker, so no service is deleted
            // twice; the first taker gets null, which delete accepts. If every request of worker 0
            // is served, round 7 holds the services of rounds 5, 6 and 7 and hands over that of
            // round 5.
            if (round % 7 == 0) {
                delete exchange.exchange(held.front().service.release());
            }
            // Deletes the oldest service on this thread, or just drops an empty holder if it was
            // handed over. Two services stay for the next round.
            held.erase(held.begin());
        }
    }
}

TEST(ServicesOnManyThreads, StayUsableWhileAnotherThreadResetsUnloadsAndMovesTheHomeDirectory) {
    navutest::PluginTree first;
    navutest::PluginTree second;
    addPlugins(first);
    addPlugins(second);
    navutest::useHomeDir(first.root());

    Outcome outcome;
    std::atomic<bool> start{false};
    std::atomic<bool> stop{false};
    std::atomic<ISelectListService*> exchange{nullptr};
    std::vector<std::thread> workers;
    workers.reserve(kWorkerCount);
    for (int worker = 0; worker < kWorkerCount; ++worker) {
        workers.emplace_back(work, worker, std::ref(start), std::cref(stop), std::ref(outcome), std::ref(exchange));
    }
    start = true;

    long changes = 0;
    navu::tools::NavuSettings settings;
    for (const auto end = std::chrono::steady_clock::now() + kRunTime; std::chrono::steady_clock::now() < end;) {
        PluginServiceFactory* factory = PluginServiceFactory::getInstance();
        ASSERT_NE(factory, nullptr);
        switch (changes++ % 3) {
            case 0:
                factory->getPluginManager().reset();
                break;
            case 1:
                factory->getPluginManager().unloadPluginLibraries();
                break;
            default:
                // The counter has already been incremented here: the third change sees 3 and picks
                // the second tree, the sixth sees 6 and picks the first, so the moves alternate.
                settings.setBasisHomeDir(changes % 2 == 0 ? first.root() : second.root());
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    // One service may be left in the exchange. It can be taken only after the joins, when no
    // worker can put in another, and must be gone before the count of plugins in use below.
    delete exchange.exchange(nullptr);

    EXPECT_EQ(outcome.takeFailures(), std::vector<std::string>{});
    EXPECT_GT(outcome.servicesUsed.load(), kWorkerCount);
    // More than three changes means that the reset, the unload and the move each ran at least
    // once.
    EXPECT_GT(changes, 3);
    EXPECT_EQ(PluginServiceFactory::getInstance()->getPluginManager().getNumberOfPlugins(PluginManager::PLUGINS_IN_USE),
              0u);
}

}  // namespace
