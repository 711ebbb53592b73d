// Registration of N plugins on a fresh registry through the real plugin
// manager, with the service factory recording their descriptions, against a
// raw loop that loads, initialises and unloads the same files. Both run in
// every iteration, taking turns at going first. A second raw loop also lists
// the directory and makes the system calls of the library's file check, so
// that the table shows what the library's own code costs beside them.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const PluginShape kOneService{"benchOne", "checkreg"};
const PluginShape kThreeServices{"benchThree", "checkthree"};

template <typename Function>
Function symbolOf(void* handle, const char* name) {
    void* address = ::dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// What the raw loop does besides loading.
enum class RawWork {
    // dlopen, both entry points, dlclose: what any host must do per plugin.
    loadOnly,
    // Also reads the directory once, and opens each file without blocking,
    // fstats it, reads its first 16 KiB and closes it after the dlopen, as
    // the library's file check does; the check's parse is left out.
    listCheckCallsAndLoad,
};

class RawLoop {
public:
    RawLoop(const std::string& directory, RawWork work)
        : directory(directory), work(work), files(BenchWorkspace::filesIn(directory)) {
        for (const std::string& file : files) {
            fileNames.push_back(navu::tools::getOnlyFileNameOfFullFileName(file));
        }
    }

    bool operator()() const {
        if (work == RawWork::listCheckCallsAndLoad && !listDirectory()) {
            return false;
        }
        for (std::size_t index = 0; index < files.size(); ++index) {
            const int descriptor = work == RawWork::listCheckCallsAndLoad ? openAndRead(files[index]) : -1;
            void* handle = ::dlopen(files[index].c_str(), RTLD_NOW | RTLD_LOCAL);
            if (descriptor >= 0) {
                ::close(descriptor);
            }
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
    bool listDirectory() const {
        DIR* listing = ::opendir(directory.c_str());
        if (listing == nullptr) {
            return false;
        }
        while (const dirent* entry = ::readdir(listing)) {
            benchmark::DoNotOptimize(entry);
        }
        return ::closedir(listing) == 0;
    }

    static int openAndRead(const std::string& file) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat status;
        if (descriptor >= 0 && ::fstat(descriptor, &status) == 0) {
            static unsigned char start[16384];
            benchmark::DoNotOptimize(::pread(descriptor, start, sizeof start, 0));
        }
        return descriptor;
    }

    std::string directory;
    RawWork work;
    std::vector<std::string> files;
    std::vector<std::string> fileNames;
};

void registration(benchmark::State& state, PluginShape shape, int count, RawWork rawWork) {
    // The factory's own services would lengthen every walk of its map.
    FactoryServices::recordNothing();
    const std::string& directory = BenchWorkspace::instance().pluginCopies(shape.templateName, shape.stem, count);
    BenchManager manager(navu::plugin2::PluginServiceFactory::getInstance());
    manager.setPluginSearchPath(directory);
    const RawLoop rawLoop(directory, rawWork);
    runPaired(
        state, [&manager] { manager.destroyPlugins(); }, [&manager] { return manager.registerPlugins(""); }, rawLoop);
    if (manager.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) != static_cast<unsigned>(count)) {
        state.SkipWithError("not every plugin was registered");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

[[maybe_unused]] const bool kBenchmarksRegistered = [] {
    const struct {
        const char* name;
        PluginShape shape;
        int plugins;
        RawWork rawWork;
    } cases[] = {
        {"one_service_50", kOneService, 50, RawWork::loadOnly},
        {"one_service_500", kOneService, 500, RawWork::loadOnly},
        {"one_service_5000", kOneService, 5000, RawWork::loadOnly},
        {"three_services_50", kThreeServices, 50, RawWork::loadOnly},
        {"one_service_500_beside_check_calls", kOneService, 500, RawWork::listCheckCallsAndLoad},
        {"one_service_5000_beside_check_calls", kOneService, 5000, RawWork::listCheckCallsAndLoad},
    };
    for (const auto& registered : cases) {
        const std::string name = std::string("registration/") + registered.name;
        benchmark::RegisterBenchmark(name.c_str(), registration, registered.shape, registered.plugins,
                                     registered.rawWork)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
    }
    return true;
}();

std::function<std::string(const BenchResults&)> rawLoopBeside(const std::string& benchmark, int plugins) {
    return TargetSummary::perItemBeside(benchmark, plugins, "plugin", "raw loop");
}

// Beside the plain raw loop the library's own work must stay small. The raw
// loop that also lists the directory and makes the file check's system calls
// does what the library must do anyway, so that only the library's code
// stands between the two; at 50 plugins the walk's fixed cost weighs more.
[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"1 registration, 50 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_50", "ratio"), "x", TargetCheck::Bound::atMost,
                        1.25, rawLoopBeside("registration/one_service_50", 50)}) &&
    TargetSummary::add({"1 registration, 500 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_500", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.15, rawLoopBeside("registration/one_service_500", 500)}) &&
    TargetSummary::add({"1 registration, 5000 one-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/one_service_5000", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.15, rawLoopBeside("registration/one_service_5000", 5000)}) &&
    TargetSummary::add({"1 registration, 50 three-service plugins, per plugin vs raw loop",
                        TargetSummary::counter("registration/three_services_50", "ratio"), "x",
                        TargetCheck::Bound::none, 0, rawLoopBeside("registration/three_services_50", 50)}) &&
    TargetSummary::add({"1 registration, 500 one-service plugins, vs raw loop that lists and makes the check's calls",
                        TargetSummary::counter("registration/one_service_500_beside_check_calls", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.05,
                        rawLoopBeside("registration/one_service_500_beside_check_calls", 500)}) &&
    TargetSummary::add({"1 registration, 5000 one-service plugins, vs raw loop that lists and makes the check's calls",
                        TargetSummary::counter("registration/one_service_5000_beside_check_calls", "ratio"), "x",
                        TargetCheck::Bound::atMost, 1.05,
                        rawLoopBeside("registration/one_service_5000_beside_check_calls", 5000)});

}  // namespace

}  // namespace navubench
