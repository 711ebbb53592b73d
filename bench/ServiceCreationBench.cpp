// Warm createService plus deleting the service, with 1000 recorded
// descriptions of which 200 have the requested type, against its floor: one
// precompiled match of the key, a cached call of the plugin's factory
// function, the cast and the delete. The two run in batches in every
// iteration, taking turns at going first. Beside it the same request with the
// 800 descriptions of other types recorded and without them, paired likewise.

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "bench/BenchWorkspace.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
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

constexpr int kPlugins = 200;
// Each mixed plugin announces one select-list service and four of other types.
constexpr int kDescriptionsPerMixedPlugin = 5;
constexpr int kMiddle = kPlugins / 2;
constexpr int kLast = kPlugins - 1;
const char* const kStem = "checksvc";
// Shares the beginning of every pattern, so that each check does its work; two
// fields: the search runs once and after each of three filters.
const char* const kUnservedKey = "checksvc9999_key";
constexpr int kSearchesForUnservedKey = 4;

enum class Recorded { mixedTypes, selectListOnly };

std::string pluginStem(int index) {
    std::string number = std::to_string(index);
    return kStem + std::string(4 - number.size(), '0') + number;
}

std::string keyServedBy(int index) {
    return pluginStem(index) + "_Anlage";
}

// Has the factory record the services of the tree; returns its directory.
const std::string& recordServices(Recorded recorded) {
    BenchWorkspace& workspace = BenchWorkspace::instance();
    const std::string& directory = recorded == Recorded::mixedTypes
                                       ? workspace.pluginCopies("benchMixed", kStem, kPlugins)
                                       : workspace.pluginCopies("benchOne", kStem, kPlugins);
    FactoryServices::record(directory);
    return directory;
}

void createService(benchmark::State& state, Recorded recorded, int competent) {
    recordServices(recorded);
    const std::string key = competent >= 0 ? keyServedBy(competent) : kUnservedKey;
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

// The least a request for the key of plugin 0 must do, with what it needs
// looked up once.
class ServiceFloor {
public:
    explicit ServiceFloor(const std::string& directory)
        : pattern(boost::xpressive::sregex::compile(pluginStem(0) + "_.*", boost::xpressive::regex_constants::icase)),
          library(::dlopen((directory + "/" + pluginStem(0) + ".dll").c_str(), RTLD_NOW | RTLD_LOCAL)),
          logger(navu::tools::Logger::getInstance("navu.plugin2")) {
        if (library != nullptr) {
            void* address = ::dlsym(library, "createSelectList");
            std::memcpy(&factoryFunction, &address, sizeof factoryFunction);
        }
    }
    ~ServiceFloor() {
        if (library != nullptr) {
            ::dlclose(library);
        }
    }
    ServiceFloor(const ServiceFloor&) = delete;
    ServiceFloor& operator=(const ServiceFloor&) = delete;

    bool ready() const { return factoryFunction != nullptr; }

    ISelectListService* create(const std::string& key) {
        if (!boost::xpressive::regex_match(key, results, pattern)) {
            return nullptr;
        }
        IService* created = factoryFunction(logger, new navu::plugin2::RegexService(nullptr));
        return dynamic_cast<ISelectListService*>(created);
    }

private:
    boost::xpressive::sregex pattern;
    boost::xpressive::smatch results;
    void* library;
    navu::plugin2::iface::NavuServiceFactoryFunction factoryFunction = nullptr;
    navu::plugin2::iface::ILogger* logger;
};

constexpr int kRequestsPerBatch = 500;

void createServiceWarm(benchmark::State& state) {
    const std::string& directory = recordServices(Recorded::mixedTypes);
    const std::string key = keyServedBy(0);
    ServiceFloor floor(directory);
    if (!floor.ready()) {
        state.SkipWithError("the floor found no factory function");
        return;
    }
    const PairedTotals totals = runPaired(
        state, [] {},
        [&key] {
            bool created = true;
            for (int request = 0; request < kRequestsPerBatch; ++request) {
                ISelectListService* service = PluginServiceFactory::createService<ISelectListService>(key);
                created = created && service != nullptr;
                delete service;
            }
            return created;
        },
        [&floor, &key] {
            bool created = true;
            for (int request = 0; request < kRequestsPerBatch; ++request) {
                ISelectListService* service = floor.create(key);
                created = created && service != nullptr;
                delete service;
            }
            return created;
        });
    const double requests = static_cast<double>(totals.iterations) * kRequestsPerBatch;
    if (requests > 0) {
        state.counters["library_ns"] = totals.librarySeconds * 1e9 / requests;
        state.counters["baseline_ns"] = totals.baselineSeconds * 1e9 / requests;
    }
}

// Enough that the caches and branch history a registration leaves cold
// weigh little on the batch after it.
constexpr int kRequestsAfterRecording = 4000;

// The competent plugin last of the 200 select-list candidates, with the 800
// descriptions of other types recorded (library) and without them (baseline):
// a request should not pay for them, since candidates are listed per type.
// The factory holds one set of records at a time, so each side records its
// own tree right before its batch, untimed, together with a first request
// that lists the candidates and loads the competent plugin. Both trees hold
// plugins of the same names, patterns and factory function, so both sides
// check the same candidates; timed in turns within one iteration, both meet
// the same machine, and each iteration lays out both records anew.
void createServiceBesideOtherTypes(benchmark::State& state) {
    const std::string key = keyServedBy(kLast);
    bool ready = true;
    const auto recordWithFirstRequest = [&ready, &key](Recorded recorded) {
        recordServices(recorded);
        const std::unique_ptr<ISelectListService> first(PluginServiceFactory::createService<ISelectListService>(key));
        ready = ready && first != nullptr;
    };
    const auto requests = [&ready, &key] {
        bool created = ready;
        for (int request = 0; request < kRequestsAfterRecording; ++request) {
            ISelectListService* service = PluginServiceFactory::createService<ISelectListService>(key);
            created = created && service != nullptr;
            delete service;
        }
        return created;
    };
    const PairedTotals totals = runPairedEachPrepared(
        state, [&recordWithFirstRequest] { recordWithFirstRequest(Recorded::mixedTypes); }, requests,
        [&recordWithFirstRequest] { recordWithFirstRequest(Recorded::selectListOnly); }, requests);
    const double requestsTimed = static_cast<double>(totals.iterations) * kRequestsAfterRecording;
    if (requestsTimed > 0) {
        state.counters["library_ns"] = totals.librarySeconds * 1e9 / requestsTimed;
        state.counters["baseline_ns"] = totals.baselineSeconds * 1e9 / requestsTimed;
    }
}

BENCHMARK_CAPTURE(createService, competent_first, Recorded::mixedTypes, 0)->UseRealTime();
BENCHMARK_CAPTURE(createService, competent_middle, Recorded::mixedTypes, kMiddle)->UseRealTime();
BENCHMARK_CAPTURE(createService, competent_last, Recorded::mixedTypes, kLast)->UseRealTime();
BENCHMARK_CAPTURE(createService, none_competent, Recorded::mixedTypes, -1)->UseRealTime();
BENCHMARK(createServiceWarm)->Unit(benchmark::kMicrosecond)->UseManualTime();
// Fixed iterations: each one registers both trees again, untimed.
BENCHMARK(createServiceBesideOtherTypes)->Iterations(40)->Unit(benchmark::kMicrosecond)->UseManualTime();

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
    return *unserved / (kSearchesForUnservedKey * kPlugins);
}

static_assert(kPlugins * kDescriptionsPerMixedPlugin == 1000);

[[maybe_unused]] const bool kTargetsRegistered =
    TargetSummary::add({"2 createService warm, competent first in key order, vs its floor",
                        TargetSummary::counter("createServiceWarm", "ratio"), "x", TargetCheck::Bound::atMost, 1.6,
                        TargetSummary::besideBaseline("createServiceWarm", "library_ns", "baseline_ns", "ns")}) &&
    TargetSummary::add({"2 createService, per candidate before it, competent in the middle",
                        perCandidate("createService/competent_middle", kMiddle), "ns", TargetCheck::Bound::atMost,
                        60}) &&
    TargetSummary::add({"2 createService, per candidate before it, competent last",
                        perCandidate("createService/competent_last", kLast), "ns", TargetCheck::Bound::atMost, 60}) &&
    TargetSummary::add({"2 createService, per candidate checked, key nobody serves", perCandidateUnserved, "ns",
                        TargetCheck::Bound::atMost, 60}) &&
    TargetSummary::add(
        {"2 createService, competent last, 1000 vs 200 recorded (other types)",
         TargetSummary::counter("createServiceBesideOtherTypes", "ratio"), "x", TargetCheck::Bound::atMost, 1.05,
         TargetSummary::besideBaseline("createServiceBesideOtherTypes", "library_ns", "baseline_ns", "ns")});

}  // namespace

}  // namespace navubench
