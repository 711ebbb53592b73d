// What each rejected candidate of a service request costs, over tables of
// competence patterns recorded from one real plugin: 1, 10 and 100 service
// types, 100 to 100,000 entries, three pattern shapes. The request is for a
// key every candidate rejects, so createService searches once before and once
// after each registration filter. Each iteration pairs it with the same
// number of scans by a baseline that holds exactly the candidates' patterns:
// the literal prefixes held contiguously, the regex run only on a prefix hit,
// for distinct prefixes; a plain loop of precompiled matches otherwise.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "bench/BenchWorkspace.h"
#include "bench/CandidateTable.h"
#include "bench/FactoryServices.h"
#include "bench/PairedTiming.h"
#include "bench/TargetSummary.h"
#include "plugin2/PluginServiceFactory.h"
#include "plugin2/iface/ISelectListService.h"

namespace navubench {

namespace {

namespace xpressive = boost::xpressive;
using navu::plugin2::PluginServiceFactory;
using navu::plugin2::iface::ISelectListService;

// The searches createService makes for a key nobody serves: one before the
// registration filters and one after each (the key, first and third field
// with three fields or more, the first field, the empty filter).
int searchesForUnservedKey(const std::string& key) {
    int fields = 1;
    for (const char character : key) {
        fields += character == '_' ? 1 : 0;
    }
    return 1 + (fields >= 3 ? 4 : 3);
}

bool beginsWithIgnoringCase(const std::string& key, const std::string& prefix) {
    if (key.size() < prefix.size()) {
        return false;
    }
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        if (key[index] != prefix[index] && std::tolower(static_cast<unsigned char>(key[index])) !=
                                               std::tolower(static_cast<unsigned char>(prefix[index]))) {
            return false;
        }
    }
    return true;
}

// The candidates of the searched type as the least a search must read. The
// patterns are compiled in the order the plugin announces them, so that the
// engine's objects lie on the heap as the library's do.
class BaselineScan {
public:
    explicit BaselineScan(const CandidateTable& table)
        : usePrefixes(table.shape == PatternShape::distinctPrefixes),
          prefixes(static_cast<std::size_t>(table.candidates())),
          patterns(static_cast<std::size_t>(table.candidates())) {
        for (int step = 0; step < table.entries; ++step) {
            const int entry = table.announcedEntry(step);
            if (entry % table.types == 0) {
                const auto index = static_cast<std::size_t>(entry / table.types);
                prefixes[index] = table.literalPrefix(entry);
                patterns[index] = xpressive::sregex::compile(table.pattern(entry), xpressive::regex_constants::icase);
            }
        }
    }

    // The first candidate that accepts `key`, or -1.
    int find(const std::string& key) const {
        for (std::size_t index = 0; index < patterns.size(); ++index) {
            if (usePrefixes && !beginsWithIgnoringCase(key, prefixes[index])) {
                continue;
            }
            if (xpressive::regex_match(key, results, patterns[index])) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

private:
    bool usePrefixes;
    std::vector<std::string> prefixes;
    std::vector<xpressive::sregex> patterns;
    mutable xpressive::smatch results;
};

void candidateScan(benchmark::State& state, CandidateTable table) {
    FactoryServices::record(BenchWorkspace::instance().pluginCopy("benchCandidates", table.fileName()));
    const BaselineScan baseline(table);
    const std::string acceptedKey = table.keyAcceptedBy(table.lastCandidateEntry());
    const std::string rejectedKey = table.rejectedKey();
    {
        const std::unique_ptr<ISelectListService> accepted(
            PluginServiceFactory::createService<ISelectListService>(acceptedKey));
        const std::unique_ptr<ISelectListService> rejected(
            PluginServiceFactory::createService<ISelectListService>(rejectedKey));
        if (accepted == nullptr || rejected != nullptr || baseline.find(acceptedKey) != table.candidates() - 1 ||
            baseline.find(rejectedKey) != -1) {
            state.SkipWithError("the recorded table does not answer as its patterns say");
            return;
        }
    }
    const int searches = searchesForUnservedKey(rejectedKey);
    const PairedTotals totals = runPaired(
        state, [] {},
        [&rejectedKey] {
            ISelectListService* service = PluginServiceFactory::createService<ISelectListService>(rejectedKey);
            benchmark::DoNotOptimize(service);
            return service == nullptr;
        },
        [&baseline, &rejectedKey, searches] {
            int found = -1;
            for (int search = 0; search < searches; ++search) {
                found = baseline.find(rejectedKey);
                benchmark::DoNotOptimize(found);
            }
            return found == -1;
        });
    const double checks = static_cast<double>(totals.iterations) * searches * table.candidates();
    if (checks > 0) {
        state.counters["library_ns"] = totals.librarySeconds * 1e9 / checks;
        state.counters["baseline_ns"] = totals.baselineSeconds * 1e9 / checks;
    }
}

const char* shapeName(PatternShape shape) {
    switch (shape) {
        case PatternShape::distinctPrefixes:
            return "distinct";
        case PatternShape::sharedPrefix:
            return "shared";
        case PatternShape::longAlternation:
            break;
    }
    return "alternation";
}

std::string benchmarkName(const CandidateTable& table) {
    return std::string("candidateScan/") + shapeName(table.shape) + "_" + std::to_string(table.types) + "types_" +
           std::to_string(table.entries);
}

std::vector<CandidateTable> tables() {
    std::vector<CandidateTable> made;
    const auto add = [&made](PatternShape shape, std::initializer_list<int> typeCounts,
                             std::initializer_list<int> entryCounts) {
        for (const int types : typeCounts) {
            for (const int entries : entryCounts) {
                if (entries / types >= 10) {
                    made.push_back(CandidateTable{shape, types, entries});
                }
            }
        }
    };
    add(PatternShape::distinctPrefixes, {1, 10, 100}, {100, 1000, 10000, 100000});
    add(PatternShape::sharedPrefix, {1, 10, 100}, {100, 1000, 10000});
    add(PatternShape::longAlternation, {1}, {100, 1000});
    return made;
}

[[maybe_unused]] const bool kBenchmarksRegistered = [] {
    for (const CandidateTable& table : tables()) {
        benchmark::RegisterBenchmark(benchmarkName(table).c_str(), candidateScan, table)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->MinTime(0.1);
    }
    return true;
}();

std::function<std::string(const BenchResults&)> nanosecondsBeside(const std::string& benchmark) {
    return TargetSummary::besideBaseline(benchmark, "library_ns", "baseline_ns", "ns");
}

[[maybe_unused]] const bool kTargetsRegistered = [] {
    for (const CandidateTable& table : tables()) {
        const std::string benchmark = benchmarkName(table);
        const bool goal =
            (table.shape == PatternShape::distinctPrefixes && table.types == 100 && table.entries == 100000) ||
            (table.shape == PatternShape::sharedPrefix && table.types == 1 && table.entries == 1000);
        const double bound = table.shape == PatternShape::distinctPrefixes ? 1.5 : 1.2;
        const std::string against =
            table.shape == PatternShape::distinctPrefixes ? "contiguous prefix scan" : "loop of regex_match";
        char label[160];
        std::snprintf(label, sizeof label, "2 candidate scan, %s, %d types, %d entries, vs %s", shapeName(table.shape),
                      table.types, table.entries, against.c_str());
        TargetSummary::add({label, TargetSummary::counter(benchmark, "ratio"), "x",
                            goal ? TargetCheck::Bound::atMost : TargetCheck::Bound::none, goal ? bound : 0,
                            nanosecondsBeside(benchmark)});
    }
    return true;
}();

}  // namespace

}  // namespace navubench
