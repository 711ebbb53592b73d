// Registration of N plugins on a fresh registry through the real plugin
// manager, with the service factory recording their descriptions, against a
// raw loop that loads, initialises and unloads the same files. Both run in
// every iteration, taking turns at going first.

#include <dlfcn.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BaselinePluginRecord.h"
#include "bench/BenchManager.h"
#include "bench/BenchWorkspace.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/PathFunctions.h"

namespace navubench {

namespace {

using navu::plugin2::iface::NavuPlugin2InitializeFunction;
using navu::plugin2::iface::NavuPluginGetTypesFunction;
using navu::plugin2::iface::NavuPluginVersion;

struct PluginShape {
    const char* templateName;
    const char* stem;
};

const PluginShape oneService{"benchOne", "checkreg"};
const PluginShape threeServices{"benchThree", "checkthree"};

template <typename Function>
Function symbolOf(void* handle, const char* name) {
    void* address = ::dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// dlopen, both entry points, dlclose: what any host must do per plugin.
class RawLoop {
public:
    explicit RawLoop(const std::string& directory) : files(BenchWorkspace::filesIn(directory)) {
        for (const std::string& file : files) {
            fileNames.push_back(navu::tools::getOnlyFileNameOfFullFileName(file));
        }
    }

    bool operator()() const {
        for (std::size_t index = 0; index < files.size(); ++index) {
            void* handle = ::dlopen(files[index].c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                return false;
            }
            auto getTypes = symbolOf<NavuPluginGetTypesFunction>(handle, "navu_plugin_get_types");
            auto initialize = symbolOf<NavuPlugin2InitializeFunction>(handle, "navu_plugin2_initialize");
            std::list<NavuPluginVersion> versions;
            getTypes(&versions);
            BaselinePluginRecord record(fileNames[index]);
            benchmark::DoNotOptimize(initialize(&record));
            ::dlclose(handle);
        }
        return true;
    }

private:
    std::vector<std::string> files;
    std::vector<std::string> fileNames;
};

void registration(benchmark::State& state, PluginShape shape, int count) {
    // The factory's own services would lengthen every walk of its map.
    FactoryServices::recordNothing();
    const std::string& directory = BenchWorkspace::instance().pluginCopies(shape.templateName, shape.stem, count);
    BenchManager manager(navu::plugin2::PluginServiceFactory::getInstance());
    manager.setPluginSearchPath(directory);
    const RawLoop rawLoop(directory);
    runPaired(
        state, [&manager] { manager.destroyPlugins(); }, [&manager] { return manager.registerPlugins(""); }, rawLoop);
    if (manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) != static_cast<unsigned>(count)) {
        state.SkipWithError("not every plugin was registered");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK_CAPTURE(registration, one_service_50, oneService, 50)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(registration, one_service_500, oneService, 500)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(registration, one_service_5000, oneService, 5000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(registration, three_services_50, threeServices, 50)->Unit(benchmark::kMicrosecond)->UseManualTime();

std::function<std::string(const BenchResults&)> rawLoopBeside(const std::string& benchmark, int plugins) {
    return TargetSummary::perItemBeside(benchmark, plugins, "plugin", "raw loop");
}

[[maybe_unused]] const bool targetsRegistered =
    TargetSummary::add({"1 registration, 50 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_50", "ratio"), "x", TargetCheck::Bound::atMost,
                        1.25, rawLoopBeside("registration/one_service_50", 50)}) &&
    TargetSummary::add({"1 registration, 500 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_500", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.10, rawLoopBeside("registration/one_service_500", 500)}) &&
    TargetSummary::add({"1 registration, 5000 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_5000", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.10, rawLoopBeside("registration/one_service_5000", 5000)}) &&
    TargetSummary::add({"1 registration, 50 three-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/three_services_50", "ratio"), "x",
                        TargetCheck::Bound::none, 0, rawLoopBeside("registration/three_services_50", 50)});

}  // namespace

}  // namespace navubench
