// Tearing down a registry of N registered one-service plugins while the
// service factory observes the manager, against the same manager work with no
// observer: `reset` (destroy, search the same tree again, register the
// common-data plugin) and a change of the home directory (destroy, derive the
// search path from the settings, register from there). Both managers run in
// every iteration, taking turns at going first; registering them again
// between iterations, also in turns, is not timed.

#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/BenchManager.h"
#include "bench/BenchWorkspace.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginServiceFactory.h"
#include "toolkit/ChangeNotification.h"

namespace navubench {

namespace {

enum class Teardown { reset, homeDirectoryChange };

void teardown(benchmark::State& state, Teardown kind, int plugins) {
    // The factory's own services would lengthen every walk of its map.
    FactoryServices::recordNothing();
    const std::string& directory = BenchWorkspace::instance().pluginCopies("benchOne", "checkreg", plugins);
    BenchManager observed(navu::plugin2::PluginServiceFactory::getInstance());
    BenchManager unobserved(nullptr);
    const navu::tools::ChangeNotification homeDirectoryChanged(3, "basis.home_dir");
    // From an empty registry: a search that found nothing marks every plugin registered.
    const auto registerAll = [&directory, plugins](BenchManager& manager) {
        manager.destroyPlugins();
        manager.setPluginSearchPath(directory);
        return manager.registerPlugins("") &&
               manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) ==
                   static_cast<unsigned>(plugins);
    };
    const auto tearDown = [kind, &homeDirectoryChanged](BenchManager& manager) {
        if (kind == Teardown::reset) {
            manager.reset();
        } else {
            manager.receiveChangeNotification(homeDirectoryChanged);
        }
        return true;
    };
    const auto noneRegistered = [](BenchManager& manager) {
        return manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) == 0;
    };
    bool ready = true;
    // The manager registering second finds the heap as the first left it,
    // so the two take turns at that too.
    bool observedRegistersFirst = true;
    runPaired(
        state,
        [&] {
            BenchManager& first = observedRegistersFirst ? observed : unobserved;
            BenchManager& second = observedRegistersFirst ? unobserved : observed;
            observedRegistersFirst = !observedRegistersFirst;
            ready = ready && noneRegistered(observed) && noneRegistered(unobserved) && registerAll(first) &&
                    registerAll(second);
        },
        [&] { return ready && tearDown(observed); }, [&] { return ready && tearDown(unobserved); });
    if (ready && (!noneRegistered(observed) || !noneRegistered(unobserved))) {
        state.SkipWithError("a teardown left plugins registered");
    }
    state.SetItemsProcessed(state.iterations() * plugins);
}

// Fixed iterations: each one registers both managers again, untimed.
[[maybe_unused]] const bool kBenchmarksRegistered = [] {
    for (const auto& [kind, kindName] :
         {std::pair{Teardown::reset, "reset"}, std::pair{Teardown::homeDirectoryChange, "home_directory_change"}}) {
        for (const auto& [plugins, iterations] : {std::pair{50, 60}, std::pair{500, 16}, std::pair{5000, 8}}) {
            const std::string name = "teardown/" + std::string(kindName) + "_" + std::to_string(plugins);
            benchmark::RegisterBenchmark(name.c_str(), teardown, kind, plugins)
                ->Iterations(iterations)
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
        }
    }
    return true;
}();

// Per-plugin time at 5,000 over per-plugin time at 50: of the observed
// manager, of the unobserved one, or the first over the second, which leaves
// out what the machine's caches add to both at 5,000.
enum class Growth { observed, unobserved, observedOverUnobserved };

std::function<std::optional<double>(const BenchResults&)> growth(const std::string& kind, Growth which) {
    return [kind, which](const BenchResults& results) -> std::optional<double> {
        const std::string large = "teardown/" + kind + "_5000";
        const std::string small = "teardown/" + kind + "_50";
        const std::optional<double> observedLarge = results.timeNs(large);
        const std::optional<double> observedSmall = results.timeNs(small);
        const std::optional<double> unobservedLarge = results.counter(large, "baseline_us");
        const std::optional<double> unobservedSmall = results.counter(small, "baseline_us");
        if (!observedLarge || !observedSmall || !unobservedLarge || !unobservedSmall || *observedSmall <= 0 ||
            *unobservedSmall <= 0 || *unobservedLarge <= 0) {
            return std::nullopt;
        }
        const double observedGrowth = (*observedLarge / 5000) / (*observedSmall / 50);
        const double unobservedGrowth = (*unobservedLarge / 5000) / (*unobservedSmall / 50);
        switch (which) {
            case Growth::observed:
                return observedGrowth;
            case Growth::unobserved:
                return unobservedGrowth;
            case Growth::observedOverUnobserved:
                break;
        }
        return observedGrowth / unobservedGrowth;
    };
}

std::function<std::string(const BenchResults&)> growthBeside(const std::string& kind) {
    return [kind](const BenchResults& results) -> std::string {
        const std::optional<double> observed = growth(kind, Growth::observed)(results);
        const std::optional<double> unobserved = growth(kind, Growth::unobserved)(results);
        if (!observed || !unobserved) {
            return std::string();
        }
        return "per plugin at 5000 vs 50: observed " + TargetSummary::formatted(*observed, "x") + ", unobserved " +
               TargetSummary::formatted(*unobserved, "x");
    };
}

[[maybe_unused]] const bool kTargetsRegistered = [] {
    for (const char* kind : {"reset", "home_directory_change"}) {
        const std::string text = std::string(kind) == "reset" ? "reset" : "home directory change";
        for (const int plugins : {50, 500, 5000}) {
            const std::string benchmark = "teardown/" + std::string(kind) + "_" + std::to_string(plugins);
            const bool goal = plugins == 5000;
            TargetSummary::add(
                {"1 " + text + ", " + std::to_string(plugins) + " one-service plugins, observed vs not observed",
                 TargetSummary::counter(benchmark, "ratio"), "x",
                 goal ? TargetCheck::Bound::atMost : TargetCheck::Bound::none, goal ? 1.5 : 0,
                 TargetSummary::perItemBeside(benchmark, plugins, "plugin", "unobserved")});
        }
        TargetSummary::add({"1 " + text + ", growth per plugin 50 to 5000, observed over unobserved",
                            growth(kind, Growth::observedOverUnobserved), "x", TargetCheck::Bound::atMost, 1.2,
                            growthBeside(kind)});
    }
    return true;
}();

}  // namespace

}  // namespace navubench
