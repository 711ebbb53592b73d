#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchResults.h"

namespace navubench {

// The console report, which also keeps the medians of every benchmark for the
// target summary: the "median" aggregate of several repetitions, or the
// median of the single runs when no aggregate was reported.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    BenchResults results() const;

private:
    struct Samples {
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
    };

    std::map<std::string, Samples> singleRuns;
    std::map<std::string, Samples> medianAggregates;
};

}  // namespace navubench
