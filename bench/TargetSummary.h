#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "bench/BenchResults.h"

namespace navubench {

// One figure of the summary, computed from the medians, with its target.
struct TargetCheck {
    enum class Bound { atMost, atLeast, none };

    // Sorts the summary; starts with the topic number.
    std::string label;
    // Empty when a benchmark it needs did not run.
    std::function<std::optional<double>(const BenchResults&)> figure;
    // Printed after the figure and the target: "x", "ns", "B".
    std::string unit;
    Bound bound;
    double target;
};

// The targets of every benchmark, registered beside the benchmarks.
class TargetSummary {
public:
    // Returns true, so that a namespace-scope constant can register a check.
    static bool add(TargetCheck check);
    // Prints every figure with its target; true when all that ran met theirs.
    static bool print(const BenchResults& results, std::ostream& out);

    // median(numerator) / median(denominator), by real time.
    static std::function<std::optional<double>(const BenchResults&)> timeRatio(const std::string& numerator,
                                                                                 const std::string& denominator);
    // The median of one counter of one benchmark.
    static std::function<std::optional<double>(const BenchResults&)> counter(const std::string& benchmark,
                                                                               const std::string& name);
};

}  // namespace navubench
