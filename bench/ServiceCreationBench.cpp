// Warm createService plus deleting the service, with 1000 recorded
// descriptions of which 200 have the requested type, against one precompiled
// match of the key, a cached call of the plugin's factory function, the cast
// and the delete.

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "bench/BenchWorkspace.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/RegexService.h"
#include "plugin2/iface/ISelectListService.h"
#include "plugin2/iface/PluginEntryPoints.h"
#include "toolkit/Logger.h"

namespace navubench {

namespace {

using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;
using navu::plugin2::iface::IService;

constexpr int plugins = 200;
// Each mixed plugin announces one select-list service and four of other types.
constexpr int descriptionsPerMixedPlugin = 5;
constexpr int middle = plugins / 2;
constexpr int last = plugins - 1;
const char* const stem = "checksvc";
// Shares the beginning of every pattern, so that each check does its work; two
// fields: the search runs once and after each of three filters.
const char* const unservedKey = "checksvc9999_key";
constexpr int searchesForUnservedKey = 4;

enum class Recorded { mixedTypes, selectListOnly };

std::string pluginStem(int index) {
    std::string number = std::to_string(index);
    return stem + std::string(4 - number.size(), '0') + number;
}

std::string keyServedBy(int index) { return pluginStem(index) + "_Anlage"; }

// Points the factory's own manager at the tree and registers it whole, unless
// it is registered already.
const std::string& recordServices(Recorded recorded) {
    static const std::string* current = nullptr;
    BenchWorkspace& workspace = BenchWorkspace::instance();
    const std::string& directory = recorded == Recorded::mixedTypes
                                       ? workspace.pluginCopies("benchMixed", stem, plugins)
                                       : workspace.pluginCopies("benchOne", stem, plugins);
    if (current != &directory) {
        navu::plugin2::PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
        manager.setPluginSearchPath(directory);
        manager.reset();
        manager.registerPlugins("");
        current = &directory;
    }
    return directory;
}

void createService(benchmark::State& state, Recorded recorded, int competent) {
    recordServices(recorded);
    const std::string key = competent >= 0 ? keyServedBy(competent) : unservedKey;
    {
        std::unique_ptr<ISelectListService> probe(PluginServiceFactory::createService<ISelectListService>(key));
        if ((probe != nullptr) != (competent >= 0)) {
            state.SkipWithError("the factory did not answer as the recorded services say");
            return;
        }
    }
    for (auto _ : state) {
        ISelectListService* service = PluginServiceFactory::createService<ISelectListService>(key);
        benchmark::DoNotOptimize(service);
        delete service;
    }
}

void baseline(benchmark::State& state) {
    const std::string& directory = recordServices(Recorded::mixedTypes);
    const std::string key = keyServedBy(0);
    namespace xpressive = boost::xpressive;
    const xpressive::sregex pattern = xpressive::sregex::compile(pluginStem(0) + "_.*", xpressive::regex_constants::icase);
    xpressive::smatch results;

    void* library = ::dlopen((directory + "/" + pluginStem(0) + ".dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        state.SkipWithError(::dlerror());
        return;
    }
    void* address = ::dlsym(library, "createSelectList");
    navu::plugin2::iface::NavuServiceFactoryFunction factoryFunction = nullptr;
    std::memcpy(&factoryFunction, &address, sizeof factoryFunction);
    navu::plugin2::iface::ILogger* logger = navu::tools::Logger::getInstance("navu.plugin2");

    for (auto _ : state) {
        ISelectListService* service = nullptr;
        if (xpressive::regex_match(key, results, pattern)) {
            IService* created = factoryFunction(logger, new navu::plugin2::RegexService(nullptr));
            service = dynamic_cast<ISelectListService*>(created);
        }
        benchmark::DoNotOptimize(service);
        delete service;
    }
    ::dlclose(library);
}

BENCHMARK_CAPTURE(createService, competent_first, Recorded::mixedTypes, 0)->UseRealTime();
BENCHMARK_CAPTURE(createService, competent_middle, Recorded::mixedTypes, middle)->UseRealTime();
BENCHMARK_CAPTURE(createService, competent_last, Recorded::mixedTypes, last)->UseRealTime();
BENCHMARK_CAPTURE(createService, none_competent, Recorded::mixedTypes, -1)->UseRealTime();
BENCHMARK_CAPTURE(createService, competent_last_select_list_only, Recorded::selectListOnly, last)->UseRealTime();
BENCHMARK(baseline)->UseRealTime();

// What each candidate of the type checked before the competent one costs.
std::function<std::optional<double>(const BenchResults&)> perCandidate(const std::string& benchmark, int before) {
    return [benchmark, before](const BenchResults& results) -> std::optional<double> {
        const std::optional<double> later = results.timeNs(benchmark);
        const std::optional<double> first = results.timeNs("createService/competent_first");
        if (!later || !first) {
            return std::nullopt;
        }
        return (*later - *first) / before;
    };
}

std::optional<double> perCandidateUnserved(const BenchResults& results) {
    const std::optional<double> unserved = results.timeNs("createService/none_competent");
    if (!unserved) {
        return std::nullopt;
    }
    return *unserved / (searchesForUnservedKey * plugins);
}

static_assert(plugins * descriptionsPerMixedPlugin == 1000);

[[maybe_unused]] const bool targetsRegistered =
    TargetSummary::add({"2 createService, competent first in key order, vs baseline",
                        TargetSummary::timeRatio("createService/competent_first", "baseline"), "x",
                        TargetCheck::Bound::atMost, 3.0}) &&
    TargetSummary::add({"2 createService, per candidate before it, competent in the middle",
                        perCandidate("createService/competent_middle", middle), "ns", TargetCheck::Bound::atMost,
                        60}) &&
    TargetSummary::add({"2 createService, per candidate before it, competent last",
                        perCandidate("createService/competent_last", last), "ns", TargetCheck::Bound::atMost, 60}) &&
    TargetSummary::add({"2 createService, per candidate checked, key nobody serves", perCandidateUnserved, "ns",
                        TargetCheck::Bound::atMost, 60}) &&
    TargetSummary::add({"2 createService, competent last, 1000 vs 200 recorded (other types)",
                        TargetSummary::timeRatio("createService/competent_last",
                                                 "createService/competent_last_select_list_only"),
                        "x", TargetCheck::Bound::atMost, 1.05});

}  // namespace

}  // namespace navubench
