// The heap a registered, unloaded one-service plugin keeps: its registry
// entry, record, library handle and description with the compiled pattern,
// and the factory's map entry for it.

#include <malloc.h>

#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchManager.h"
#include "bench/BenchWorkspace.h"
#include "bench/HeapCounter.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginServiceFactory.h"

namespace navubench {

namespace {

constexpr int kPlugins = 500;

void registeredPluginHeap(benchmark::State& state) {
    const std::string& directory = BenchWorkspace::instance().pluginCopies("benchOne", "checkreg", kPlugins);
    BenchManager manager(navu::plugin2::PluginServiceFactory::getInstance());
    manager.setPluginSearchPath(directory);
    // A first round makes what lives once per process, not per plugin.
    manager.destroyPlugins();
    manager.registerPlugins("");
    double heapBytes = 0;
    double mallocBytes = 0;
    for (auto _ : state) {
        manager.destroyPlugins();
        const std::size_t mallocBefore = ::mallinfo2().uordblks;
        HeapCounter::start();
        const bool registered = manager.registerPlugins("");
        HeapCounter::stop();
        const std::size_t mallocAfter = ::mallinfo2().uordblks;
        if (!registered) {
            state.SkipWithError("a plugin failed to register");
            return;
        }
        heapBytes = static_cast<double>(HeapCounter::liveBytes()) / kPlugins;
        mallocBytes = (static_cast<double>(mallocAfter) - static_cast<double>(mallocBefore)) / kPlugins;
    }
    state.counters["heap_bytes_per_plugin"] = heapBytes;
    state.counters["malloc_bytes_per_plugin"] = mallocBytes;
}

// The loop overwrites its figures in each round and doesn't average them, so one iteration is
// enough.
BENCHMARK(registeredPluginHeap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"5 heap per registered, unloaded one-service plugin (operator new)",
                        TargetSummary::counter("registeredPluginHeap", "heap_bytes_per_plugin"), "B",
                        TargetCheck::Bound::atMost, 4096}) &&
    TargetSummary::add({"5 heap per registered, unloaded one-service plugin (malloc, loader too)",
                        TargetSummary::counter("registeredPluginHeap", "malloc_bytes_per_plugin"), "B",
                        TargetCheck::Bound::atMost, 4096});

}  // namespace

}  // namespace navubench
