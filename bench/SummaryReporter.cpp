/*
 * Gathers times and counters from benchmark runs as they are reported, then reduces them to one
 * median per benchmark and counter. ReportRuns fills two maps that results() reads, so results()
 * covers only the runs reported before it is called.
 */
#include "bench/SummaryReporter.h"

#include <algorithm>

namespace navubench {

namespace {

// Takes a copy, so sorting leaves the caller's samples in order. Needs at least one value; an even
// count averages the middle two: 1, 3, 8, 10 gives 5.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The multiplier is the number of the run's units in a second: 2.5 us gives 2.5 * 1e9 / 1e6 = 2500
// ns.
double nanosecondsPerIteration(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        Samples* samples = nullptr;
        if (run.run_type == Run::RT_Iteration) {
            samples = &singleRuns[run.run_name.function_name];
        } else if (run.aggregate_name == "median") {
            samples = &medianAggregates[run.run_name.function_name];
        } else {
            // Other aggregates, such as a mean or standard deviation, would distort the medians.
            continue;
        }
        samples->times.push_back(nanosecondsPerIteration(run));
        for (const auto& [name, counter] : run.counters) {
            samples->counters[name].push_back(counter.value);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

BenchResults SummaryReporter::results() const {
    BenchResults results;
    for (const auto* source : {&singleRuns, &medianAggregates}) {
        // Aggregates come second and so win over the single runs.
        for (const auto& [benchmark, samples] : *source) {
            results.setTime(benchmark, median(samples.times));
            for (const auto& [counter, values] : samples.counters) {
                results.setCounter(benchmark, counter, median(values));
            }
        }
    }
    return results;
}

}  // namespace navubench
