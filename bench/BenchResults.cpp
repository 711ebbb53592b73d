/*
 * Keeps the figures in maps keyed by benchmark name; the lookups use find, so asking for a name
 * that was never stored gives an empty optional and adds no entry.
 */
#include "bench/BenchResults.h"

namespace navubench {

void BenchResults::setTime(const std::string& benchmark, double nanoseconds) {
    times[benchmark] = nanoseconds;
}

void BenchResults::setCounter(const std::string& benchmark, const std::string& counter, double value) {
    // Creates the benchmark's inner map on its first counter; storing the same counter again
    // replaces the value.
    counters[benchmark][counter] = value;
}

std::optional<double> BenchResults::timeNs(const std::string& benchmark) const {
    const auto found = times.find(benchmark);
    return found != times.end() ? std::optional<double>(found->second) : std::nullopt;
}

std::optional<double> BenchResults::counter(const std::string& benchmark, const std::string& counterName) const {
    const auto found = counters.find(benchmark);
    if (found == counters.end()) {
        return std::nullopt;
    }
    const auto value = found->second.find(counterName);
    return value != found->second.end() ? std::optional<double>(value->second) : std::nullopt;
}

}  // namespace navubench
