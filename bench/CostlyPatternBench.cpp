// A request for an 18-character key that one plugin's 1,000 patterns
// "(\w+_?)*2025_<i>" would each take about 2^20 comparisons and 4.6 ms to
// reject, before "ESt_.*" serves it: the first request after registration,
// which abandons them, and a later one, which skips them. Each iteration
// pairs it with a plain loop of regex_match over 1,000 ordinary patterns
// "ESt_2025_<i>", which the same key makes read most of it.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "bench/BenchWorkspace.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginManager.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"

namespace navubench {

namespace {

namespace xpressive = boost::xpressive;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;

const std::string kServedKey = "ESt_aaaaaaaaaaaaaa";
constexpr int kCostlyPatterns = 1000;

class OrdinaryPatterns {
public:
    OrdinaryPatterns() {
        for (int index = 0; index < kCostlyPatterns; ++index) {
            patterns.push_back(
                xpressive::sregex::compile("ESt_2025_" + std::to_string(index), xpressive::regex_constants::icase));
        }
    }

    bool noneMatches(const std::string& key) const {
        bool matched = false;
        for (const xpressive::sregex& pattern : patterns) {
            matched = matched || xpressive::regex_match(key, results, pattern);
        }
        return !matched;
    }

private:
    std::vector<xpressive::sregex> patterns;
    mutable xpressive::smatch results;
};

bool serves(const std::string& key) {
    const std::unique_ptr<ISelectListService> service(PluginServiceFactory::createService<ISelectListService>(key));
    return service != nullptr;
}

void costlyPatternRequest(benchmark::State& state, bool first) {
    FactoryServices::record(BenchWorkspace::instance().pluginCopy("benchCostly", "checkCostly.dll"));
    navu::plugin2::PluginManager& manager = PluginServiceFactory::getInstance()->getPluginManager();
    const OrdinaryPatterns ordinary;
    // Registered anew, the patterns are checked again as in a first request.
    const auto registerAgain = [&manager] {
        manager.reset();
        manager.registerPlugins("");
    };
    if (!first && !serves(kServedKey)) {
        state.SkipWithError("the key is not served");
        return;
    }
    const PairedTotals totals = runPaired(
        state,
        [&] {
            if (first) {
                registerAgain();
            }
        },
        [] { return serves(kServedKey); }, [&ordinary] { return ordinary.noneMatches(kServedKey); });
    if (totals.iterations > 0) {
        state.counters["library_ms"] = totals.librarySeconds * 1e3 / static_cast<double>(totals.iterations);
        state.counters["baseline_ms"] = totals.baselineSeconds * 1e3 / static_cast<double>(totals.iterations);
    }
    if (first) {
        // Leaves the patterns abandoned, as the other benchmarks of this factory found them.
        registerAgain();
    }
}

std::string benchmarkName(bool first) {
    return first ? "costlyPatterns/first_request" : "costlyPatterns/later_request";
}

[[maybe_unused]] const bool kBenchmarksRegistered = [] {
    for (const bool first : {true, false}) {
        benchmark::RegisterBenchmark(benchmarkName(first).c_str(), costlyPatternRequest, first)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(first ? 20 : 2000);
    }
    return true;
}();

[[maybe_unused]] const bool kTargetsRegistered = [] {
    for (const bool first : {true, false}) {
        const std::string benchmark = benchmarkName(first);
        TargetSummary::add({std::string("2 request after 1000 costly patterns, ") +
                                (first ? "first request" : "later request") + ", library time",
                            TargetSummary::counter(benchmark, "library_ms"), "ms", TargetCheck::Bound::atMost,
                            first ? 100.0 : 5.0,
                            TargetSummary::besideBaseline(benchmark, "library_ms", "baseline_ms", "ms")});
    }
    return true;
}();

}  // namespace

}  // namespace navubench
