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
    // Printed after the verdict, such as the library's and the baseline's
    // own figures beside a ratio; empty prints nothing.
    std::function<std::string(const BenchResults&)> detail = nullptr;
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
    // "library X, baseline Y" from two counters of one benchmark, in `unit`.
    static std::function<std::string(const BenchResults&)> besideBaseline(const std::string& benchmark,
                                                                          const std::string& libraryCounter,
                                                                          const std::string& baselineCounter,
                                                                          const std::string& unit);
    // "per plugin: library X us, raw loop Y us" from the time of a paired
    // benchmark and its "baseline_us" counter, divided by `items`.
    static std::function<std::string(const BenchResults&)> perItemBeside(const std::string& benchmark, int items,
                                                                         const std::string& itemName,
                                                                         const std::string& baselineName);
    // `value` in `unit`, formatted as the summary prints figures.
    static std::string formatted(double value, const std::string& unit);
};

}  // namespace navubench
